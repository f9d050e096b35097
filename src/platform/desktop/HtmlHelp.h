#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

// The program's help: local HTML pages opened in the desktop's browser. A help context
// number is the page anchor "ctx<number>".
class HtmlHelp {
public:
    virtual ~HtmlHelp() = default;
    // Opens the page at url (a file URL, with the anchor of the topic when there is one).
    virtual bool open(const QUrl &url) = 0;

    // The URL of a topic: the file, and the anchor of the context when given.
    static QUrl topicUrl(const QString &helpFile, std::optional<int32_t> context);
    static QString anchorFor(int32_t context);
    // A page in the cache folder that forwards the browser to url; "" when it cannot be
    // written.
    static QString writeForwardPage(const QUrl &url);

    static std::unique_ptr<HtmlHelp> makeDefault();
};

class RecordingHtmlHelp : public HtmlHelp {
public:
    bool open(const QUrl &url) override;
    const QList<QUrl> &opened() const { return m_opened; }
    void setResult(bool ok) { m_result = ok; }

private:
    QList<QUrl> m_opened;
    bool m_result = true;
};
