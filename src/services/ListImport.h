#pragma once

#include <QString>

#include <cstdint>

// Import of the three reference lists (cities, time servers, top-level domains) from
// the list-resource file into their registry lists below the settings root, and the
// program's shared file-existence test.

// The kind marker every list-resource file carries, in its plain form; the file holds its
// Base64 form as key WERT1 of section KWS.
inline constexpr char ListResourceMarker[] = "BRONTEL list resource 1";

// File name of the list-resource file in the program folder.
inline constexpr char ListResourceFileName[] = "BRRES.VNR";

// Registry list keys below the settings root; list numbers 1, 2 and 3.
inline constexpr char CityListKey[] = "Listen\\CityList";
inline constexpr char TimeServerListKey[] = "Listen\\TimeServer";
inline constexpr char TopLevelDomainListKey[] = "Listen\\TLD";

// Imports every list whose key is missing from the file named by LastVNR. 0 when all
// three list keys exist afterwards, else the number of lists that could not be imported.
int32_t CheckRegistryLists();

// Imports list SelectList (1 cities, 2 time servers, 3 top-level domains, 0 all three in
// this order) from FileName; "XXX" means the file named by LastVNR (default: BRRES.VNR in
// the program folder), and FileName then holds that path, or the file the user located.
// Returns the number of records of the last section imported; 0 when the file is missing,
// not a list resource, or the section is empty or holds a line with too few fields or a
// key that is empty or holds a "\" (a list is imported whole or not at all). A SelectList outside 0..3 raises program error
// 7001.
int32_t CreateRegistryList(int32_t &SelectList, QString &FileName);

// Whether the file at path exists. With ask, a missing file may be located by the user
// in the file-open dialog (filter "*." + extension), and path then holds the chosen file.
// A non-empty marker is replaced by its Base64 form, and the file must then carry it as
// key WERT1 of section KWS.
bool LocateFile(QString &path, bool ask, QString &marker, const QString &extension);

// The plain existence test: LocateFile without asking and without a marker.
bool LocateFile(const QString &path);
