#pragma once

#include "TestEnv.h"

#include "platform/store/RegistryValue.h"
#include "services/Base64.h"
#include "services/cRegistry.h"

#include <QFile>

#include <gtest/gtest.h>

// Stores the connection record of the fixture details/record.txt as the record the program
// saved last, the one a details window shows.
inline void storeDetailsRecord()
{
    QFile f(fixturePath(QStringLiteral("details/record.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    cRegistry saved(RegRoot::CurrentUser, QStringLiteral("Software\\Brontel\\RegSave"),
                    QStringLiteral("SaveArray"));
    saved.setValueType(RegType::Text);
    saved.setValue(Base64().Encode(QString::fromLatin1(f.readAll()).trimmed()));
}
