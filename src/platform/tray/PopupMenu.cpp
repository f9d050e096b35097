/*
 * Keeps a popup menu as a flat list of items numbered from 1, each naming the number of its parent
 * or 0, and measures, paints and shows it. show() hands the menu to the current presenter, which
 * returns the number of the chosen item or 0. The Qt presenter builds one QMenu per level, and
 * these call back into the menu for each item's size and painting, where the MeasureItem and
 * DrawItem handlers can step in. The scripted presenter records what it was given and answers from
 * a list. The presenter and the store of named menus are shared by all menus.
 */
#include "PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Layout of one item, in pixels.
constexpr int kFrame = 2;    // raised frame around the menu
constexpr int kIconLeft = 2; // icon column: 2 + 16 + 6
constexpr int kIconSize = 16;
constexpr int kTextLeft = 24;
constexpr int kTextRight = 8;    // room after the caption
constexpr int kArrowColumn = 16; // submenu arrow
constexpr int kHeadingInset = 6; // heading title and line
constexpr int kHeadingLine = 16; // shortest line after a heading title

struct Snapshot {
    QList<PopupMenu::Item> items;
    QList<QPixmap> images;
    QFont font;
};

QHash<QString, Snapshot> &menuStore()
{
    static QHash<QString, Snapshot> store;
    return store;
}

std::unique_ptr<PopupMenuPresenter> &presenterSlot()
{
    static std::unique_ptr<PopupMenuPresenter> p;
    return p;
}

// Drops the leading '-' that marks a heading: "-Tools" gives "Tools", and "-" alone gives an empty
// title, drawn as a bare line.
QString headingTitle(const QString &caption)
{
    return caption.mid(1);
}

class OwnerDrawMenu;

// Lets the items keep the sizes the component measured and drops the style's own margins,
// so that item rectangles join without gaps from the frame inwards.
class MenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Makes QMenu treat a separator with text as a titled section instead of a plain line.
        if (hint == SH_Menu_SupportsSections)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style for all levels. setStyle() takes no ownership, so the application owns it; the
// QPointer turns null with that application, and a later one gets a new style.
MenuStyle *menuStyle()
{
    static QPointer<MenuStyle> style;
    if (!style) {
        style = new MenuStyle;
        style->setParent(qApp);
    }
    return style;
}

// One level of the menu. Every item is painted by the component; the QMenu keeps the
// mouse and keyboard handling and the submenus.
class OwnerDrawMenu : public QMenu {
public:
    explicit OwnerDrawMenu(PopupMenu &owner) : m_menu(owner)
    {
        setStyle(menuStyle());
        setFont(owner.font());
        // Collapsing would hide headings that stand first, last or next to each other.
        setSeparatorsCollapsible(false);
        setToolTipsVisible(false);
    }

    // The style's size request names no action, so the one remembered by initStyleOption()
    // supplies the item number. Before that the size is invalid and sizeFromContents() falls back
    // to the base style.
    QSize measured() const
    {
        if (!m_measuring)
            return QSize();
        int32_t index = m_measuring->data().toInt();
        return QSize(m_menu.widthOf(index), m_menu.heightOf(index));
    }

protected:
    // The layout asks for every action's option right before it asks for its size.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        m_measuring = action;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.save();
        // Items are painted in coordinates that start inside the frame: the first one lies at 0,0
        // for a DrawItem handler, not at 2,2.
        p.translate(kFrame, kFrame);
        const QRect dirty = event->rect().translated(-kFrame, -kFrame);
        for (QAction *action : actions()) {
            QRect r = actionGeometry(action).translated(-kFrame, -kFrame);
            if (r.isEmpty() || !r.intersects(dirty))
                continue;
            bool selected = activeAction() == action && !action->isSeparator();
            // Saving and clipping per item keep a handler's pen, font or overdrawing from reaching
            // the next item.
            p.save();
            p.setClipRect(r);
            m_menu.paintItem(p, action->data().toInt(), r, selected);
            p.restore();
        }
        p.restore();
        qDrawWinPanel(&p, rect(), palette(), false);
    }

private:
    PopupMenu &m_menu;
    mutable const QAction *m_measuring = nullptr;
};

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    switch (metric) {
    // Has to equal the shift in paintEvent(), or items and frame would no longer meet.
    case PM_MenuPanelWidth:
        return kFrame;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuTearoffHeight:
    case PM_MenuDesktopFrameWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        if (auto *menu = dynamic_cast<const OwnerDrawMenu *>(widget)) {
            QSize s = menu->measured();
            if (s.isValid())
                return s;
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void drawArrow(QPainter &p, const QRect &rect, const QColor &color)
{
    int cx = rect.right() - kArrowColumn / 2;
    int cy = rect.top() + rect.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPoint tri[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
    p.drawPolygon(tri, 3);
}

void drawCheck(QPainter &p, const QRect &box, const QColor &color)
{
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(box.left() + 3, box.top() + 8, box.left() + 6, box.top() + 11);
    p.drawLine(box.left() + 6, box.top() + 11, box.left() + 12, box.top() + 4);
}

} // namespace

// show() calls shared_from_this(), which throws unless a shared_ptr owns the menu.
std::shared_ptr<PopupMenu> PopupMenu::create()
{
    return std::shared_ptr<PopupMenu>(new PopupMenu);
}

PopupMenu::PopupMenu() : m_font(QApplication::font("QMenu")) {}

PopupMenu::~PopupMenu() = default;

int32_t PopupMenu::addItem(const QString &caption, const QString &helpText, int32_t itemData,
                           int32_t parent, int32_t icon, bool checked, bool enabled,
                           const QString &key)
{
    Item it;
    it.caption = caption;
    it.helpText = helpText;
    it.itemData = itemData;
    // A parent has to exist already, so its number is smaller than the child's. That rules out
    // cycles, ends the walks up parentOf() and lets present() build the levels in one pass. With 3
    // items, parent 4 becomes 0, the top level.
    it.parent = (parent >= 1 && parent <= count()) ? parent : 0;
    it.icon = icon;
    it.checked = checked;
    it.enabled = enabled;
    it.key = key;
    m_items.append(it);
    return count();
}

void PopupMenu::setOwnerDraw(int32_t index, bool on)
{
    if (index >= 1 && index <= count())
        m_items[index - 1].ownerDraw = on;
}

// Painting reads the flag anew, while the QAction of an open menu keeps the state present() gave
// it.
void PopupMenu::setEnabled(int32_t index, bool on)
{
    if (index >= 1 && index <= count())
        m_items[index - 1].enabled = on;
}

void PopupMenu::store(const QString &name) const
{
    menuStore().insert(name, Snapshot{m_items, m_images, m_font});
}

// An unknown name leaves the menu untouched; a known one stays in the store and can be restored
// again.
bool PopupMenu::restore(const QString &name)
{
    auto it = menuStore().constFind(name);
    if (it == menuStore().constEnd())
        return false;
    m_items = it->items;
    m_images = it->images;
    m_font = it->font;
    return true;
}

void PopupMenu::clearStore()
{
    menuStore().clear();
}

// Numbers start at 1; others give null, which the accessors below turn into 0, false or an empty
// string. The pointer holds until the items change.
const PopupMenu::Item *PopupMenu::item(int32_t index) const
{
    if (index < 1 || index > count())
        return nullptr;
    return &m_items[index - 1];
}

int32_t PopupMenu::parentOf(int32_t index) const
{
    const Item *it = item(index);
    return it ? it->parent : 0;
}

int32_t PopupMenu::itemData(int32_t index) const
{
    const Item *it = item(index);
    return it ? it->itemData : 0;
}

QString PopupMenu::key(int32_t index) const
{
    const Item *it = item(index);
    return it ? it->key : QString();
}

bool PopupMenu::isHeading(int32_t index) const
{
    const Item *it = item(index);
    return it && it->caption.startsWith(QLatin1Char('-'));
}

// A heading has none even where items name it as parent; present() leaves those items out.
bool PopupMenu::hasSubmenu(int32_t index) const
{
    if (!item(index) || isHeading(index))
        return false;
    for (const Item &it : m_items)
        if (it.parent == index)
            return true;
    return false;
}

QSize PopupMenu::naturalSize(int32_t index) const
{
    const Item *it = item(index);
    if (!it)
        return QSize(0, 0);
    QFontMetrics fm(m_font);
    if (isHeading(index)) {
        int tw =
            fm.size(Qt::TextSingleLine | Qt::TextHideMnemonic, headingTitle(it->caption)).width();
        return QSize(kHeadingInset + tw + kHeadingInset + kHeadingLine, fm.height() + 4);
    }
    int tw = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, it->caption).width();
    // With a font 14 high the icon decides: 16 + 4 = 20. A caption 50 wide gives 24 + 50 + 8 + 16
    // = 98.
    int h = std::max(fm.height(), kIconSize) + 4;
    return QSize(kTextLeft + tw + kTextRight + kArrowColumn, h);
}

int32_t PopupMenu::heightOf(int32_t index) const
{
    return naturalSize(index).height();
}

// MeasureItem gets the natural size and may change the width; a changed height is dropped, as
// heightOf() does not ask it.
int32_t PopupMenu::widthOf(int32_t index)
{
    QSize s = naturalSize(index);
    MeasureItemArgs args{index, s.width(), s.height()};
    if (MeasureItem && item(index))
        MeasureItem(args);
    return args.lWidth;
}

void PopupMenu::paintItem(QPainter &painter, int32_t index, const QRect &rect, bool selected)
{
    const Item *it = item(index);
    if (!it)
        return;
    if (!it->ownerDraw || !DrawItem) {
        drawDefault(painter, index, rect, selected);
        return;
    }
    DrawItemArgs args;
    args.hDC = &painter;
    args.lMenuIndex = index;
    args.lLeft = rect.left();
    args.lTop = rect.top();
    // Right and bottom are exclusive here: left 0 and width 100 give 100, where QRect::right() is
    // 99. The default drawing below takes 1 off again.
    args.lRight = rect.left() + rect.width();
    args.lBottom = rect.top() + rect.height();
    args.bSelected = selected;
    args.bChecked = it->checked;
    args.bDisabled = !it->enabled;
    DrawItem(args);
    if (args.bDoDefault)
        drawDefault(painter, index,
                    QRect(QPoint(args.lLeft, args.lTop), QPoint(args.lRight - 1, args.lBottom - 1)),
                    selected);
}

void PopupMenu::drawDefault(QPainter &p, int32_t index, const QRect &rect, bool selected) const
{
    const Item *it = item(index);
    if (!it || rect.isEmpty())
        return;
    const QPalette pal = QApplication::palette();
    p.save();
    p.setFont(m_font);
    QFontMetrics fm(m_font);
    p.fillRect(rect, pal.color(QPalette::Window));

    if (isHeading(index)) {
        const QString title = headingTitle(it->caption);
        int tx = rect.left() + kHeadingInset;
        int cy = rect.top() + rect.height() / 2;
        // Where the line starts without a title; with a title 40 wide it starts 4 after the text,
        // at 6 + 40 + 4 = 50 from the left.
        int lineStart = rect.left() + 2;
        if (!title.isEmpty()) {
            p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
            const int flags =
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
            p.drawText(QRect(tx, rect.top(), rect.width() - kHeadingInset, rect.height()), flags,
                       title);
            lineStart = tx + fm.size(flags, title).width() + 4;
        }
        int lineEnd = rect.right() - 2;
        if (lineEnd > lineStart) {
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(lineStart, cy, lineEnd, cy);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(lineStart, cy + 1, lineEnd, cy + 1);
        }
        p.restore();
        return;
    }

    const bool disabled = !it->enabled;
    QColor text = pal.color(QPalette::WindowText);
    if (selected) {
        p.fillRect(rect, pal.color(QPalette::Highlight));
        text = pal.color(QPalette::HighlightedText);
    }

    const QRect iconBox(rect.left() + kIconLeft, rect.top() + (rect.height() - kIconSize) / 2,
                        kIconSize, kIconSize);
    // An image takes the place of the check mark. An index outside the list, such as -1, or a null
    // image falls through to it.
    if (it->icon >= 0 && it->icon < m_images.size() && !m_images[it->icon].isNull()) {
        QIcon icon(m_images[it->icon]);
        p.drawPixmap(iconBox.topLeft(), icon.pixmap(QSize(kIconSize, kIconSize),
                                                    disabled ? QIcon::Disabled : QIcon::Normal));
    } else if (it->checked) {
        drawCheck(p, iconBox, text);
    }

    // In a row 98 wide this leaves 58, the caption's 50 and 8 to spare; max() keeps a rectangle
    // narrowed by a handler from giving a negative width.
    const QRect textBox(rect.left() + kTextLeft, rect.top(),
                        std::max(0, rect.width() - kTextLeft - kArrowColumn), rect.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (disabled && !selected) {
        // Engraved, as disabled menu texts have always looked.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textBox.translated(1, 1), flags, it->caption);
        p.setPen(pal.color(QPalette::Dark));
    } else if (disabled) {
        p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
    } else {
        p.setPen(text);
    }
    p.drawText(textBox, flags, it->caption);

    if (hasSubmenu(index))
        drawArrow(p, rect, disabled ? pal.color(QPalette::Dark) : text);
    p.restore();
}

QPoint PopupMenu::placed(const QSize &size, const QPoint &at, const QRect &area)
{
    // Flipped to the side where it fits, as at the corner of a screen; then inside.
    auto along = [](qint64 point, qint64 length, qint64 low, qint64 high) {
        // Both ends are inclusive. With 0 to 99 and length 30, point 70 stays, as it ends at 99,
        // and point 90 flips to 60. The next line catches a point beyond the edge: 150 flips to
        // 120 and is pulled to 70. A length of 120 starts at the low edge, since the last max()
        // wins.
        qint64 start = point + length - 1 <= high ? point : point - length;
        start = std::min(start, high - length + 1);
        return int(std::max(start, low));
    };
    return QPoint(along(at.x(), size.width(), area.left(), area.right()),
                  along(at.y(), size.height(), area.top(), area.bottom()));
}

int32_t PopupMenu::show(int32_t x, int32_t y)
{
    auto self = shared_from_this(); // a rebuild while the menu is open must not end it
    return presenter().present(*this, QPoint(x, y));
}

// Destroys the previous presenter; null brings back the QMenuPresenter at the next use.
void PopupMenu::setPresenter(std::unique_ptr<PopupMenuPresenter> presenter)
{
    presenterSlot() = std::move(presenter);
}

PopupMenuPresenter &PopupMenu::presenter()
{
    auto &p = presenterSlot();
    if (!p)
        p = std::make_unique<QMenuPresenter>();
    return *p;
}

int32_t QMenuPresenter::present(PopupMenu &menu, QPoint at)
{
    if (menu.count() < 1)
        return 0;
    // One QMenu per level; an item named as parent carries its children's menu.
    QList<OwnerDrawMenu *> levels(menu.count() + 1, nullptr);
    OwnerDrawMenu top(menu);
    // Parent 0 means the top level. Each submenu is entered under its item's number before its
    // children come up, as their numbers are higher.
    levels[0] = &top;
    for (int32_t i = 1; i <= menu.count(); ++i) {
        const PopupMenu::Item &it = *menu.item(i);
        OwnerDrawMenu *parent = levels[it.parent];
        if (!parent)
            continue; // the parent is a heading or lies inside one
        QAction *action = nullptr;
        if (menu.isHeading(i)) {
            action = parent->addSeparator();
            // A heading takes no access key: its text often repeats an item's below it.
            action->setText(
                headingTitle(it.caption).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
        } else if (menu.hasSubmenu(i)) {
            auto *sub = new OwnerDrawMenu(menu);
            // setParent() without the flags would turn the popup into an embedded child. The
            // parent level now owns the submenu, so all of them go with top.
            sub->setParent(parent, sub->windowFlags());
            sub->setTitle(it.caption);
            action = parent->addMenu(sub);
            levels[i] = sub;
        } else {
            action = parent->addAction(it.caption);
        }
        // measured(), paintEvent() and the result read this number, so it has to be set before
        // sizeHint() or exec() lays the menu out.
        action->setData(i);
        action->setEnabled(it.enabled);
    }
    // On Wayland a menu is a popup of the window that had the last input; without one (the
    // click in the desktop's tray came over D-Bus) it is a window of its own, and of a fixed
    // size, so that tiling compositors float it instead of tiling it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (QWindow *parent = QGuiApplication::focusWindow()) {
            // Creates the native window; windowHandle() is null before that.
            top.winId();
            top.windowHandle()->setTransientParent(parent);
        } else {
            top.setFixedSize(top.sizeHint());
        }
    }
    if (!menu.area().isEmpty())
        at = PopupMenu::placed(top.sizeHint(), at, menu.area());
    // Runs an event loop until the menu closes; null means it was dismissed.
    QAction *chosen = top.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

int32_t ScriptedMenuPresenter::present(PopupMenu &menu, QPoint at)
{
    Shown s;
    s.at = at;
    s.area = menu.area();
    for (int32_t i = 1; i <= menu.count(); ++i)
        s.items.append(*menu.item(i));
    shown.append(s);
    if (whileOpen) {
        // Taken out before it runs, so a menu shown from inside it does not run it again. It may
        // change this menu: shown keeps the items as they were, while the search below sees the
        // new ones.
        auto run = std::move(whileOpen);
        whileOpen = nullptr;
        run();
    }
    if (m_script.isEmpty())
        return 0;
    Choice c = m_script.takeFirst();
    // A choice by number is returned as it stands, whether or not the item is enabled.
    if (c.key.isEmpty())
        return c.index;
    // The key is chosen the way a user could: an enabled item in enabled submenus.
    for (int32_t i = 1; i <= menu.count(); ++i) {
        if (menu.key(i) != c.key || menu.isHeading(i) || menu.hasSubmenu(i) ||
            (c.itemData && menu.itemData(i) != *c.itemData))
            continue;
        bool reachable = true;
        // Walks from the item up to the top: item 5 in submenu 2 needs both enabled. If one is
        // not, the search goes on to a later item with the same key.
        for (int32_t j = i; j >= 1; j = menu.parentOf(j))
            reachable = reachable && menu.item(j)->enabled;
        if (reachable)
            return i;
    }
    // The choice is used up even when no item matches.
    return 0;
}
