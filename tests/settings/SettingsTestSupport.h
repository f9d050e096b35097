#pragma once

#include "TestEnv.h"

#include "dialup/RASEngine.h"
#include "SimDialupSupport.h"
#include "platform/media/SoundOutput.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"
#include "settings/ClockPage.h"
#include "settings/DisplayPage.h"
#include "settings/FormOption.h"
#include "settings/GeneralPage.h"
#include "settings/IdlePage.h"
#include "settings/InfoPage.h"
#include "settings/LimitsPage.h"
#include "settings/MailPage.h"
#include "settings/StartListPage.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

// A mail account for the pictures and the text checks: a server of example.org, a password.
inline void addShownAccount(const QString &name, bool on, bool verified)
{
    ColKonto &accounts = MailAccounts();
    clsKonto &a = accounts.Add(QString::number(accounts.Count() + 1));
    a.Bezeichnung = name;
    a.PopEin = on;
    a.PopVerify = verified;
    a.UserName = name.toLower();
    a.UserPass = scrambleToStoredForm("secret", a.UserName);
    a.PopServer = "pop.example.org";
    a.PopPort = 110;
}

// Records every message box and answers with the next queued answer, else OK.
struct SettingsBoxes : MsgBoxSink {
    struct Box {
        QString text;
        int32_t style;
        QString title;
    };
    QList<Box> boxes;
    QList<int16_t> answers;
    int16_t answer(const QString &text, int32_t style, const QString &title, int32_t) override
    {
        boxes.append({text, style, title});
        return answers.isEmpty() ? int16_t(1) : answers.takeFirst();
    }
};

// Every settings dialog test: its own HOME and store, the English library, British number
// formats, recorded sounds and boxes, a fresh application state, and a simulated line with
// two phonebook entries ("T-Online" without, "Arcor" with a saved password).
class OptionTest : public ::testing::Test {
protected:
    static constexpr const char *kScenario = "entry \"T-Online\" number 0191011\n"
                                             "entry \"Arcor\" number 01070 password geheim\n";

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        ProcessInstance<AppState>::reset();
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_EQ(AppResources().LoadResString(1097), "&Add");
        LanguageIndex() = 1;
        auto sound = std::make_unique<RecordingSoundOutput>();
        sounds = sound.get();
        ProcessInstance<SoundOutput>::set(std::move(sound));
        setMsgBoxSink(&boxes);
        useScenario(kScenario);
    }
    void TearDown() override
    {
        closeDialog();
        setMsgBoxSink(nullptr);
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<AppState>::reset();
        AppResources().Unload();
        QLocale::setDefault(QLocale::c());
    }

    void useScenario(const QString &text)
    {
        ProcessInstance<RASEngine>::reset();
        useSimDialup(text);
    }

    FormOption *open(const QString &marker = QStringLiteral("7"))
    {
        appState().MarkerOption = marker;
        FormOption::Show(nullptr);
        return FormOption::current();
    }
    void closeDialog()
    {
        if (FormOption *w = FormOption::current())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString text(int32_t id) { return AppResources().LoadResString(id); }

    // A stored value: its type and its text (a 32-bit number as its decimal text).
    static std::pair<int32_t, QString> stored(const QString &section, const QString &name)
    {
        cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
        reg.setDefault(QStringLiteral("<missing>"));
        const QVariant v = reg.Value();
        return {v.toString() == QLatin1String("<missing>") ? 0 : reg.ValueType(), v.toString()};
    }

    TestEnv env;
    SettingsBoxes boxes;
    RecordingSoundOutput *sounds = nullptr;
};
