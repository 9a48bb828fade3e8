#pragma once
// The control panel's commands on its ticked drives: the guards that ask or refuse before a
// run command, the register writes of run, jog, cabinet, control channel and reference value,
// and connect / disconnect. The questions and messages go through tagControlPrompts, so the
// commands run headless in tests and behind the panel's boxes in the program.
#include <functional>
#include <string>
#include <vector>

class CMachine;

struct tagControlPrompts {
  std::function<bool(const std::string& text)> ask;   // Yes/No; true for Yes
  std::function<void(const std::string& text)> tell;  // OK box
};

// Every ticked drive online; also true with none ticked.
bool AreCheckedOnline(const std::vector<CMachine*>& ticked);

enum class enRunGuard { Write, Ask, Refuse };
// Several ticked and not all online: ask (run) or refuse (jog); one ticked and offline: refuse.
enRunGuard RunCommandGuard(const std::vector<CMachine*>& ticked);

// Writes code into every ticked drive's control-command register; the number of writes queued.
int WriteControlCode(const std::vector<CMachine*>& ticked, int code);

// A run button (codes 1, 2, 5, 6, 7, 9): the guard with its question, then the writes.
int SendRunCommand(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts);
// Jog pressed (3 forward, 4 reverse): the guard without the question, then the writes.
int StartJog(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts);
// A jog click of the models that jog by click: the jog code if the guard passes, then 8 always.
int JogClick(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts);
// Jog released and the jog-stop button: 8 to every ticked drive, no check.
int StopJog(const std::vector<CMachine*>& ticked);

// A bypass-cabinet button: refused without a chosen cabinet (cabinet < 0) or with a ticked
// drive offline; else register 0x2001 of every ticked drive.
int SendCabinetCommand(const std::vector<CMachine*>& ticked, int cabinet, int cabinetCode,
                       const tagControlPrompts& prompts);
inline constexpr int kCabinetRegister = 0x2001;

// The control channel goes to the shown ZQ5500 only, and only while it is ticked; refused
// without a chosen channel (value < 0).
bool SendControlChannel(const std::vector<CMachine*>& ticked, CMachine* shown, int value,
                        const tagControlPrompts& prompts);

// The reference value of label 1038 as the special code at codeIndex of every ticked drive's
// model: checked with the drive's model and version, written with the register of its link
// kind; each refusing drive is named once. The number of drives written or sent to the
// by-reference check.
int SendReferenceValue(const std::vector<CMachine*>& ticked, int codeIndex, const std::string& labelText,
                       const tagControlPrompts& prompts);

// Connects every ticked drive again from its project entry / disconnects them.
void ConnectDrives(const std::vector<CMachine*>& ticked);
void DisconnectDrives(const std::vector<CMachine*>& ticked);
