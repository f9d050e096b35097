#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;
class PopupMenuPresenter;

// An owner-drawn popup menu. Items are added one by one with a caption, item data, a parent,
// an icon of the image list and a key; an item that other items name as parent opens a
// submenu with them. Indices count from 1 in the order of adding, 0 is the top level. A
// caption that begins with "-" is a heading: a separator line titled with the rest of the
// caption, never choosable. show() opens the menu at a screen point and waits until it
// closes; it returns the chosen index, 0 when nothing was chosen.
//
// Owner-drawn items raise DrawItem each time they are painted, with a painter whose origin
// is the first item's top left; setting bDoDefault asks for the normal look inside the
// rectangle as the handler left it (lLeft moved right leaves room for a picture). Every
// measurement of an item raises MeasureItem; the width the handler leaves is used.
class PopupMenu : public std::enable_shared_from_this<PopupMenu> {
public:
    struct Item {
        QString caption;
        QString helpText;
        int32_t itemData = 0;
        int32_t parent = 0;
        int32_t icon = -1; // index into the image list; -1 for none
        bool checked = false;
        bool enabled = true;
        QString key;
        bool ownerDraw = false;
    };

    struct DrawItemArgs {
        QPainter *hDC = nullptr;
        int32_t lMenuIndex = 0;
        int32_t lLeft = 0; // written back
        int32_t lTop = 0;
        int32_t lRight = 0; // exclusive
        int32_t lBottom = 0;
        bool bSelected = false;
        bool bChecked = false;
        bool bDisabled = false;
        bool bDoDefault = false; // written back
    };

    struct MeasureItemArgs {
        int32_t lMenuIndex = 0;
        int32_t lWidth = 0; // written back
        int32_t lHeight = 0;
    };

    // One object per menu; show() keeps the object alive while the menu is open.
    static std::shared_ptr<PopupMenu> create();
    ~PopupMenu();
    PopupMenu(const PopupMenu &) = delete;
    PopupMenu &operator=(const PopupMenu &) = delete;

    void setOwner(QWidget *owner) { m_owner = owner; }
    QWidget *owner() const { return m_owner; }
    // The icons the items name, index 0 first.
    void setImageList(QList<QPixmap> images) { m_images = std::move(images); }
    const QList<QPixmap> &imageList() const { return m_images; }
    void setFont(const QFont &font) { m_font = font; }
    const QFont &font() const { return m_font; }

    // The index of the new item. A parent that is not an earlier item counts as 0.
    int32_t addItem(const QString &caption, const QString &helpText, int32_t itemData,
                    int32_t parent, int32_t icon, bool checked, bool enabled, const QString &key);
    // Both ignore an index outside 1 to count().
    void setOwnerDraw(int32_t index, bool on);
    void setEnabled(int32_t index, bool on);

    // Keeps a copy of the items and images under the name, for every menu object; restore
    // makes that copy this object's menu. False when nothing is stored under the name.
    void store(const QString &name) const;
    bool restore(const QString &name);
    static void clearStore();

    int32_t count() const { return int32_t(m_items.size()); }
    // 0 and empty for an index outside 1 to count().
    int32_t parentOf(int32_t index) const;
    int32_t itemData(int32_t index) const;
    QString key(int32_t index) const;
    const Item *item(int32_t index) const;
    bool isHeading(int32_t index) const;
    bool hasSubmenu(int32_t index) const;

    // The item's size as the menu lays it out: height without events, width after
    // MeasureItem. Valid before the menu has been shown.
    int32_t heightOf(int32_t index) const;
    int32_t widthOf(int32_t index);
    // The size before MeasureItem.
    QSize naturalSize(int32_t index) const;

    // Opens the menu with its top left at the screen point and waits for the choice.
    int32_t show(int32_t x, int32_t y);
    // The part of the screen the menu lies in when it opens: at its point where it fits,
    // else flipped above or left of the point, and moved inside. Empty (the default):
    // where the window system puts it.
    void setArea(const QRect &area) { m_area = area; }
    const QRect &area() const { return m_area; }
    // The top left of a menu of that size opened at the point inside area.
    static QPoint placed(const QSize &size, const QPoint &at, const QRect &area);

    // Paints an owner-drawn item through DrawItem (then the default look when asked for),
    // any other item in its default look; rect is in the coordinates of DrawItem.
    void paintItem(QPainter &painter, int32_t index, const QRect &rect, bool selected);
    // The default look of an item inside rect.
    void drawDefault(QPainter &painter, int32_t index, const QRect &rect, bool selected) const;

    std::function<void(DrawItemArgs &)> DrawItem;
    std::function<void(MeasureItemArgs &)> MeasureItem;

    // Where show() goes: the real popup by default, a test's chooser when installed.
    static void setPresenter(std::unique_ptr<PopupMenuPresenter> presenter);
    static PopupMenuPresenter &presenter();

private:
    PopupMenu();

    QWidget *m_owner = nullptr;
    QList<QPixmap> m_images;
    QFont m_font;
    QList<Item> m_items;
    QRect m_area;
};

// Shows a menu and returns the chosen index (0 for none).
class PopupMenuPresenter {
public:
    virtual ~PopupMenuPresenter() = default;
    virtual int32_t present(PopupMenu &menu, QPoint at) = 0;
};

// The modal popup over QMenu.
class QMenuPresenter : public PopupMenuPresenter {
public:
    int32_t present(PopupMenu &menu, QPoint at) override;
};

// A test's chooser: answers each show with the next scripted choice (a key, picked in the
// shown menu, or an index) and records what was shown. With nothing scripted it answers 0.
class ScriptedMenuPresenter : public PopupMenuPresenter {
public:
    struct Shown {
        QList<PopupMenu::Item> items;
        QPoint at;
        QRect area;
    };

    int32_t present(PopupMenu &menu, QPoint at) override;

    void chooseKey(const QString &key) { m_script.append({key, 0, std::nullopt}); }
    // The item with that key and that item data (items of different kinds may share a key).
    void chooseKey(const QString &key, int32_t itemData) { m_script.append({key, 0, itemData}); }
    void chooseIndex(int32_t index) { m_script.append({QString(), index, std::nullopt}); }
    // Runs inside the next show, while the menu is "open".
    std::function<void()> whileOpen;

    QList<Shown> shown;

private:
    struct Choice {
        QString key;
        int32_t index;
        std::optional<int32_t> itemData;
    };
    QList<Choice> m_script;
};
