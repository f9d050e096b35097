/*
 * Builds the address of a help topic and hands it to the desktop to open. topicUrl() stores the
 * topic number as the address's fragment, and that fragment decides in open() whether the address
 * goes out directly or by way of the page from writeForwardPage().
 */
#include "HtmlHelp.h"

#include "platform/system/SimPlatform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Launchers drop the anchor of a file URL, so a topic is opened through a small page that
// forwards the browser to it.
class DesktopHtmlHelp : public HtmlHelp {
public:
    bool open(const QUrl &url) override
    {
        if (!url.hasFragment())
            return QDesktopServices::openUrl(url);
        const QString forward = writeForwardPage(url);
        // If the page could not be written, the topic's address itself is opened, so the user
        // still gets the help file.
        return QDesktopServices::openUrl(forward.isEmpty() ? url : QUrl::fromLocalFile(forward));
    }
};

} // namespace

QString HtmlHelp::writeForwardPage(const QUrl &url)
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/brontel";
    QDir().mkpath(dir);
    // The name is fixed, so each topic replaces the page of the one before.
    const QString forward = dir + QStringLiteral("/help-topic.html");
    QFile f(forward);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The address lands in attributes and in text, so characters such as "&" and quotes must be
    // escaped for HTML.
    const QString target = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    f.write(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                           "<meta http-equiv=\"refresh\" content=\"0; url=%1\"></head>"
                           "<body><a href=\"%1\">%1</a></body></html>\n")
                .arg(target)
                .toUtf8());
    return f.error() == QFile::NoError ? forward : QString();
}

QString HtmlHelp::anchorFor(int32_t context)
{
    return QStringLiteral("ctx%1").arg(context);
}

QUrl HtmlHelp::topicUrl(const QString &helpFile, std::optional<int32_t> context)
{
    QUrl url = QUrl::fromLocalFile(helpFile);
    // Context 0 is a topic too and gives "ctx0"; only a missing context leaves the fragment out.
    if (context)
        url.setFragment(anchorFor(*context));
    return url;
}

bool RecordingHtmlHelp::open(const QUrl &url)
{
    m_opened.append(url);
    simRecord(QStringLiteral("help"), url.toString());
    return m_result;
}

std::unique_ptr<HtmlHelp> HtmlHelp::makeDefault()
{
    return std::make_unique<DesktopHtmlHelp>();
}
