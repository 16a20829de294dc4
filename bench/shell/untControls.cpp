/*
 * Builds the shell's view of a window's control tree. ChildControls flattens layout-only
 * containers into their own children and stops at composite controls. ForEachControl walks that
 * view children first, and ControlPath names a control by the same rules, so a stored name matches
 * the walk. FitControlsToContents sizes drop-down lists, their popups and line edits to their
 * text.
 */
#include "untControls.h"
#include "RadioGroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>

namespace {

// Controls whose children are their own internal parts.
bool IsComposite(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QTabBar *>(w) || qobject_cast<const QMenuBar *>(w)
        || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const TRadioGroup *>(w);
}

bool IsLayoutOnly(const QWidget *w)
{
    // A qt_ name counts as layout-only too, so Qt's internal containers are flattened like marked
    // ones.
    return w->objectName().startsWith(QLatin1String("qt_"))
        || w->property(kLayoutOnlyProperty).toBool();
}

void Collect(const QWidget *parent, QList<QWidget *> &out)
{
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        // An ordinary control is listed and not entered. A layout-only container that is not
        // composite gives its children in its place, keeping them in child order.
        if (!IsLayoutOnly(w))
            out.append(w);
        else if (!IsComposite(w))
            Collect(w, out);
        // A control of Qt's own (the tab bar of a tab widget) is not ours at all.
        else if (!w->objectName().startsWith(QLatin1String("qt_")))
            out.append(w);
    }
}

} // namespace

int ControlTag(const QWidget *control)
{
    return control->property("tag").toInt();
}

void SetControlTag(QWidget *control, int tag)
{
    control->setProperty("tag", tag);
}

QList<QWidget *> ChildControls(const QWidget *parent)
{
    QList<QWidget *> out;
    // A composite parent yields no children, which keeps ForEachControl out of a spin box's line
    // edit or a list's viewport.
    if (!IsComposite(parent))
        Collect(parent, out);
    return out;
}

QStringList ControlPath(const QWidget *root, const QWidget *control)
{
    QStringList names;
    // Climbs from Control up to, but not including, Root, prepending each name so the path runs
    // top down. The test mirrors Collect: flattened containers add no name, while composites
    // marked layout-only still do.
    for (const QWidget *w = control; w && w != root; w = w->parentWidget())
        if (!IsLayoutOnly(w) || (IsComposite(w) && !w->objectName().startsWith(QLatin1String("qt_"))))
            names.prepend(w->objectName());
    return names;
}

void ForEachControl(const QWidget *root, const std::function<void(QWidget *)> &visit)
{
    for (QWidget *child : ChildControls(root)) {
        ForEachControl(child, visit);
        visit(child);
    }
}

namespace {

// Wider items are shown whole in the popup only.
constexpr int kComboMaxTextWidth = 320;
// The frame and the text margins of a line edit.
constexpr int kLineEditMargins = 14;

} // namespace

int WidestComboItem(const QComboBox *combo)
{
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    return widest;
}

void FitControlsToContents(QWidget *root)
{
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        const int widest = WidestComboItem(combo);
        // An item 200 pixels wide lets the list grow to it. With one 500 pixels wide the field
        // keeps about 320 pixels of average characters: 40 at an average width of 8.
        if (widest <= kComboMaxTextWidth) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        } else {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(kComboMaxTextWidth / qMax(1, combo->fontMetrics().averageCharWidth()));
        }
        QAbstractItemView *view = combo->view();
        // The popup adds the scroll bar, both frame widths and 24 more pixels so the longest item
        // shows whole; it never drops below an existing minimum.
        const int popupWidth = widest + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
            + 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 24;
        view->setMinimumWidth(qMax(view->minimumWidth(), popupWidth));
    }
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->text().isEmpty() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            || qobject_cast<QComboBox *>(edit->parentWidget()))
            continue;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + kLineEditMargins;
        // Capped at the same 320 pixels: a text 500 pixels wide needs 514 but gets a minimum of
        // 320.
        edit->setMinimumWidth(qMax(edit->minimumWidth(), qMin(needed, kComboMaxTextWidth)));
    }
}
