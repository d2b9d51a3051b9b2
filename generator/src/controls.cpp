/*
 * Qt widgets used by the generator window. EditBox filters and upper-cases characters before
 * QLineEdit sees them, both from key presses and from input method commits, through the shared
 * typedText. UpDownControl is a pair of arrow buttons that steps the integer in a buddy line edit
 * between lower and upper, wrapping at either end. ShapeFrame draws a one-pixel black outline as a
 * frame.
 */
#include "controls.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "numbrook/code_page.h"
#include "numbrook/integer_text.h"

namespace numbrook::gui {

namespace {

// Control characters below 32, the minus sign and ASCII digits pass; minus is allowed in any
// position.
bool isAcceptedByIntegerFilter(QChar c) {
    return c.unicode() < 32 || c == u'-' || (c >= u'0' && c <= u'9');
}

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {}

// In integer mode refused characters are dropped; with upper case on, only ASCII a to z are
// raised, other letters stay as typed.
QString EditBox::typedText(const QString& typed) const {
    QString entered;
    entered.reserve(typed.size());
    for (QChar c : typed) {
        if (inputMode_ == InputMode::Integer && !isAcceptedByIntegerFilter(c)) continue;
        if (upperCase_ && c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
        entered.append(c);
    }
    return entered;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys that bring no character, or only a control character (Backspace,
    // Ctrl+V and the like), go to the edit box unchanged.
    const bool bringsCharacters =
        !typed.isEmpty() &&
        std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 32; });
    // Ctrl combinations also pass unchanged, so shortcuts such as copy and paste keep working.
    if (!bringsCharacters || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString entered = typedText(typed);
    if (entered == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Every character was refused: the key is accepted so nothing is inserted and it goes no
    // further.
    if (entered.isEmpty()) {
        event->accept();
        return;
    }
    // A copy of the key with the filtered text, so QLineEdit inserts only what passed; its
    // acceptance is handed back to the original event.
    QKeyEvent converted(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), entered,
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&converted);
    event->setAccepted(converted.isAccepted());
}

void EditBox::inputMethodEvent(QInputMethodEvent* event) {
    // Characters composed with an input method are typed characters too.
    const QString entered = typedText(event->commitString());
    if (entered == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Same preedit text and attributes, with only the committed string filtered and its
    // replacement range kept.
    QInputMethodEvent converted(event->preeditString(), event->attributes());
    converted.setCommitString(entered, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&converted);
}

UpDownControl::UpDownControl(QLineEdit* buddy, int lower, int upper, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      lower_(lower),
      upper_(upper),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
    // Neither the control nor its arrows take focus, so clicking leaves the focus in the edit box;
    // auto-repeat steps again while an arrow is held.
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrow->setAutoRaise(false);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &UpDownControl::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDownControl::stepDown);
}

void UpDownControl::resizeEvent(QResizeEvent* /*event*/) {
    // With an odd height the lower arrow gets the extra pixel.
    const int upperHalf = height() / 2;
    up_->setGeometry(0, 0, width(), upperHalf);
    down_->setGeometry(0, upperHalf, width(), height() - upperHalf);
}

void UpDownControl::stepUp() {
    // 64-bit so that a box holding the largest 32-bit value cannot overflow.
    const long long value =
        static_cast<long long>(ReadEditInteger(codepage::fromUnicode(buddy_->text()))) + 1;
    // Past either bound the value wraps to lower: with bounds 1 and 9999, 9999 steps up to 1;
    // stepping down from 1 gives 0, which wraps to 9999.
    writeValue(value < lower_ || value > upper_ ? lower_ : value);
}

void UpDownControl::stepDown() {
    const long long value =
        static_cast<long long>(ReadEditInteger(codepage::fromUnicode(buddy_->text()))) - 1;
    writeValue(value < lower_ || value > upper_ ? upper_ : value);
}

// Selecting all and focusing the box lets the next typed digits replace the stepped value.
void UpDownControl::writeValue(long long value) {
    buddy_->setText(QString::number(value));
    buddy_->selectAll();
    buddy_->setFocus(Qt::OtherFocusReason);
}

ShapeFrame::ShapeFrame(QWidget* parent) : QWidget(parent) {
    // No background is filled before painting, so only the outline is drawn over what lies
    // beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ShapeFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // Width and height less one keep the right and bottom lines inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace numbrook::gui
