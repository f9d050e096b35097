#pragma once

#include "../ui/UiTestSupport.h"

#include "nettools/ToolDial.h"
#include "platform/store/RegistryStore.h"
#include "platform/store/RegistryValue.h"
#include "services/Resources.h"
#include "services/cRegistry.h"
#include "ui/MsgBox.h"

#include <QList>
#include <QVariant>

#include <cstring>
#include <functional>

// Records every message box and answers from a queue (Yes when it runs dry).
class ScriptedBoxes : public MsgBoxSink {
public:
    struct Box {
        QString text;
        int32_t style;
    };
    int16_t answer(const QString &text, int32_t style, const QString &, int32_t) override
    {
        boxes << Box{text, style};
        if (onBox)
            onBox();
        return answers.isEmpty() ? int16_t(6) : answers.takeFirst();
    }
    QList<Box> boxes;
    QList<int16_t> answers;
    std::function<void()> onBox;
};

// A line that is always online, so the tools never dial; counts the online tests.
class OnlineLine : public ToolDialLine {
public:
    bool online() override
    {
        if (onCheck)
            onCheck();
        return true;
    }
    // No dial-up connection of its own: the real engine stays out of the tests.
    int16_t count() override { return 0; }
    QString entryName(int32_t) override { return QString(); }
    void hangUp(int32_t) override {}
    std::function<void()> onCheck;
};

// A window test with the English texts and scripted message boxes.
class NetToolsWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_TRUE(AppResources().isLoaded());
        setMsgBoxSink(&boxes);
    }
    void TearDown() override
    {
        setMsgBoxSink(nullptr);
        AppResources().Unload();
        UiTest::TearDown();
    }
    static QString text(int32_t n) { return AppResources().LoadResString(n); }
    ScriptedBoxes boxes;
};

// A value below HKEY_LOCAL_MACHINE, written with its type.
inline void putLocal(const QString &key, const QString &name, int32_t type, const QVariant &value)
{
    cRegistry r(RegRoot::LocalMachine, key, name);
    r.setValueType(type);
    r.setValue(value);
}

// A stored value below HKEY_LOCAL_MACHINE as "type:text", the text of a number in decimal
// and of binary data in hex; "missing" when it is not there.
inline QString storedLocal(const QString &key, const QString &name)
{
    const std::optional<RegValue> v =
        RegistryStore::instance().value(RegRoot::LocalMachine, key, name);
    if (!v)
        return QStringLiteral("missing");
    QString shown;
    if (v->type == RegType::Dword && v->data.size() == 4) {
        int32_t n = 0;
        memcpy(&n, v->data.constData(), 4);
        shown = QString::number(n);
    } else if (v->type == RegType::Text) {
        shown = QString::fromUtf8(v->data.left(v->data.indexOf('\0')));
    } else {
        shown = QString::fromLatin1(v->data.toHex(' '));
    }
    return QString::number(v->type) + QLatin1Char(':') + shown;
}
