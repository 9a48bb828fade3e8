#pragma once
// Project and drive names are also folder names (a project's folder, a drive's record folder), so
// every place that accepts one applies the same rule.
#include <string>

// False when the text holds one of , \ / : * ? " < > | or consists of dots only (a single or a
// double dot names no folder of its own); true otherwise, the empty text included (callers
// refuse an empty name with their own message).
bool IsValidFileName(const std::string& text);

// The text without leading and trailing spaces (character 32 only; inner spaces stay).
std::string TrimSpaces(const std::string& text);
