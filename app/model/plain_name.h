#pragma once
// Names taken from the configuration (model names, language codes and language file names)
// become parts of file paths; only plain names may: letters, digits, '_', '-' and '.', not
// empty and without "..", so no name can reach outside its folder.
#include <string_view>

bool IsPlainName(std::string_view name);
