#pragma once
// Answers the modal dialogs a user-interface test expects. Each expected dialog gets its action
// when it becomes the active modal widget; the driver polls from the event loop, so it also
// answers inside nested modal loops. Nothing hangs: an expected dialog that is not shown within
// the time-out fails the test, and so does a modal widget that no expectation takes within it,
// which is then closed so that its loop returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <list>
#include <string>
#include <utility>

class ModalDriver {
 public:
  explicit ModalDriver(std::chrono::milliseconds timeOut = std::chrono::seconds(60)) : m_timeOut(timeOut) {
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { Poll(); });
    m_poll.start(10);
  }
  // An expected dialog that was never shown fails the test.
  ~ModalDriver() {
    m_poll.stop();
    for (const Expected& e : m_expected)
      if (e.required) ADD_FAILURE() << "no " << e.type->className() << " was shown";
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // action runs on the first modal dialog of type T that becomes active after this call.
  template <class T>
  void Expect(std::function<void(T*)> action) {
    Add<T>(std::move(action), true);
  }
  // The same for a dialog that the test allows not to appear at all.
  template <class T>
  void ExpectMaybe(std::function<void(T*)> action) {
    Add<T>(std::move(action), false);
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Expected {
    const QMetaObject* type;
    std::function<void(QWidget*)> run;
    bool required;
    Clock::time_point deadline;
  };

  template <class T>
  void Add(std::function<void(T*)> action, bool required) {
    m_expected.push_back({&T::staticMetaObject, [action = std::move(action)](QWidget* w) { action(qobject_cast<T*>(w)); },
                          required, Clock::now() + m_timeOut});
  }

  void Poll() {
    if (m_answerQueued) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && Answer(modal)) return;
    const Clock::time_point now = Clock::now();
    if (modal != m_unclaimed) {
      m_unclaimed = modal;
      m_unclaimedDeadline = now + m_timeOut;
    } else if (modal && now >= m_unclaimedDeadline) {
      ADD_FAILURE() << "a " << modal->metaObject()->className() << " stayed up with nothing to answer it";
      m_unclaimed = nullptr;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    }
    for (auto it = m_expected.begin(); it != m_expected.end();) {
      if (now < it->deadline) {
        ++it;
        continue;
      }
      if (it->required) ADD_FAILURE() << "no " << it->type->className() << " was shown in time";
      it = m_expected.erase(it);
    }
  }

  // The first expectation the widget fits is taken out, and its action runs from the event
  // queue rather than from the poll: the action may open a nested modal loop, and a timer does
  // not fire again while its own handler runs.
  bool Answer(QWidget* modal) {
    for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
      if (!it->type->cast(modal)) continue;
      std::function<void(QWidget*)> run = std::move(it->run);
      m_expected.erase(it);
      m_unclaimed = nullptr;
      m_answerQueued = true;
      QMetaObject::invokeMethod(
          &m_poll,
          [this, run = std::move(run), target = QPointer<QWidget>(modal)] {
            m_answerQueued = false;
            if (target) run(target);
          },
          Qt::QueuedConnection);
      return true;
    }
    return false;
  }

  const std::chrono::milliseconds m_timeOut;
  QTimer m_poll;
  std::list<Expected> m_expected;
  bool m_answerQueued = false;
  QPointer<QWidget> m_unclaimed;
  Clock::time_point m_unclaimedDeadline{};
};
