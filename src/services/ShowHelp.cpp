#include "ShowHelp.h"

#include "Resources.h"
#include "platform/desktop/HtmlHelp.h"
#include "platform/system/ProcessInstance.h"

#include <QCoreApplication>
#include <QFileInfo>

void ShowHelp(std::optional<int32_t> context)
{
    const QString name = AppResources().LoadResString(35).trimmed();
    // Text 35 names a file in the program folder, never a path elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFileInfo(file).isFile())
        return;
    ProcessInstance<HtmlHelp>::get().open(HtmlHelp::topicUrl(file, context));
}
