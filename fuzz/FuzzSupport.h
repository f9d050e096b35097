#pragma once

// Shared by the fuzz targets: the readers under test take files, so each input is written
// to one file in a private folder (on tmpfs where there is one) first.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Writes the input to the target's file and returns its path.
QString fuzzFile(const uint8_t *data, size_t size, const char *suffix = "");
QByteArray fuzzBytes(const uint8_t *data, size_t size);

// Installs a settings store of its own (a file in the private folder) the first time it is
// called. Targets roll their changes back with a RegistryTransaction never committed.
void useFuzzStore();
