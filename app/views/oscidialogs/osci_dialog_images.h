#pragma once
// The images of the signal-selection tree, by image number: 0 root and drive nodes, 1 a signal
// not chosen, 2 a chosen one, 12 a status word (numbers between are unused).
#include <QIcon>

#include <vector>

std::vector<QIcon> OsciSignalTreeImages();
