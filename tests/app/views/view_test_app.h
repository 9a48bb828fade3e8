#pragma once
// The QApplication of a view test program, made once however many of its files include this.
#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

class ViewTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "view_test";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const g_pViewTestApp = ::testing::AddGlobalTestEnvironment(new ViewTestApp);

// Paints the widget as the screen would; the picture is kept, for a look by eye, only when
// KV_VIEW_PICTURES names a folder.
inline void SaveViewPicture(QWidget& widget, const QString& name) {
  const QPixmap picture = widget.grab();
  if (const char* folder = std::getenv("KV_VIEW_PICTURES"))
    picture.save(QString::fromStdString(std::string(folder) + "/") + name);
}
