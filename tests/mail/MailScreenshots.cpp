// Pictures of the mail check on a real display (scripts/screenshots): the busy panel while
// the check runs, its summary box, and the envelope's offer to start the mail program with
// the last summary. Three accounts on a loopback POP3 server, one of them refused.
#include "mail/EMailMenuAbfrage1.h"
#include "mail/FormMail.h"

#include "MailTestSupport.h"

#include "platform/desktop/MailtoHandler.h"
#include "platform/media/SoundOutput.h"
#include "platform/tray/NotificationArea.h"
#include "ui/ManualMsgBoxTimer.h"
#include "ui/frmBusy.h"
#include "ui/frmMsgBox1.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

namespace {

struct FixedMailto : MailtoHandler {
    QString command() override { return QStringLiteral("true"); }
};

class Screenshots : public MailTest, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        MailTest::SetUp();
        setMsgBoxSink(nullptr); // the real boxes
        AppResources().Load(appDir() + "/" + GetParam().library);
        QLocale::setDefault(GetParam().locale());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        ProcessInstance<MsgBoxTimer>::set(std::make_unique<ManualMsgBoxTimer>());
        ProcessInstance<MailtoHandler>::set(std::make_unique<FixedMailto>());
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
    }
    void TearDown() override
    {
        if (m_dir.isEmpty())
            return;
        FormMail::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NotificationArea::reset();
        ProcessInstance<MailtoHandler>::reset();
        ProcessInstance<MsgBoxTimer>::reset();
        ProcessInstance<SoundOutput>::reset();
        QLocale::setDefault(QLocale::c());
        MailTest::TearDown();
    }
    void shoot(QWidget *w, const QString &file)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(400);
        ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file(file))));
    }
    // Photographs the next message box that opens and closes it.
    void shootNextBox(const QString &file)
    {
        auto *poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [this, poll, file] {
            frmMsgBox1 *box = frmMsgBox1::current();
            if (!box)
                return;
            poll->stop();
            poll->deleteLater();
            shoot(box, file);
            ++m_boxesShot;
            box->close();
        });
        poll->start();
    }

    QString m_dir;
    int m_boxesShot = 0;
};

TEST_P(Screenshots, MailCheckBusyPanelAndSummaries)
{
    threeAccounts();
    // The busy panel as the first account counts its messages.
    bool busySeen = false;
    server.script = [&](const QByteArray &line) {
        if (!busySeen && line.toLower().startsWith("stat"))
            if (frmBusy *b = frmBusy::current()) {
                busySeen = true;
                shoot(b, QStringLiteral("busy-mail-check.png"));
            }
        return QByteArray();
    };
    shootNextBox(QStringLiteral("mail-check.png"));
    QString summary;
    EXPECT_EQ(EMailMenuAbfrage1(false, summary), 2);
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(m_boxesShot, 1);
    server.script = nullptr;

    // The notifier's check, then a click on its envelope.
    FormMail *f = FormMail::Load();
    MailAccounts().Interval = 1;
    const QString before = f->summary();
    for (int i = 0; i < 20 && f->summary() == before; ++i)
        f->xTimer_ThatTime();
    ASSERT_NE(f->summary(), before);
    shootNextBox(QStringLiteral("mail-summary.png"));
    auto &area = static_cast<RecordingNotificationArea &>(NotificationArea::instance());
    ASSERT_TRUE(area.send(FormMail::kIconId, WM_LBUTTONUP));
    EXPECT_EQ(m_boxesShot, 2);
}

INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
