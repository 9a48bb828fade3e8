#pragma once
// The drive registers of the oscilloscope handshake, which differ by model, and the status
// reads kept alive while the oscilloscope talks to a drive.
#include <string>
#include <vector>

enum class enOsciStep { None, Start, Stop, Run, Halt, Fault, Select };

struct tagOsciRegisters {
  int start;  // first start step, written by the run command
  int stop;   // its confirmation leads to the halt register
  int run;    // second start step
  int halt;   // stop request
  int fault;  // fault-waveform trigger
  int select; // selection block (the table's first selection slot names where it is written)
};

tagOsciRegisters OsciRegistersFor(const std::string& model);
// The step a confirmed register belongs to; selectRegister is where the drive's block was
// written (the first row's selection slot).
enOsciStep OsciStepOf(const tagOsciRegisters& regs, int reg, int selectRegister);
// First registers of the 10-register status reads (period 1000 ms) added at each handshake reply.
std::vector<int> OsciStatusPollRegisters(const std::string& model);

constexpr int kOsciStatusPollCount = 10;
constexpr int kOsciStatusPollPeriodMs = 1000;
