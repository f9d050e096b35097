#pragma once

#include <QByteArray>

// Checks a Qt binary resource file's structure with bounds before Qt reads it: Qt trusts
// the offsets inside, so one damaged byte would make it read outside the file. Every node
// reachable from the root, its name and its data must lie inside the bytes, and the
// declared size of compressed data must be sane.
bool resourceFileIsIntact(const QByteArray &bytes);
