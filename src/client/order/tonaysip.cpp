/*
 * Builds the order confirmation dialog: a scrollable, word-wrapped summary in a bold fixed-pitch
 * font, a red warning, a centred question, and two buttons wired to accept and reject.
 * SiparisOzeti::text joins seven labelled fields into the text a caller can put in Label2. The
 * summary's height is measured when the dialog becomes visible, so callers set the labels' text
 * before showing it. setVisible gives the summary area the height its wrapped text needs at
 * kSummaryWidth, and shrinks it when the whole layout would not fit the screen. showEvent then
 * centres the dialog over its parent.
 */
#include "client/order/tonaysip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrek {

namespace {
// The style hint lets Qt choose a face of the same kind when the family is not installed. A pixel
// size keeps the text the same size whatever the screen's DPI.
QFont boldFont(const QString &family, int px, QFont::StyleHint hint = QFont::AnyStyle)
{
    QFont f(family);
    f.setStyleHint(hint);
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}
} // namespace

QString SiparisOzeti::text() const
{
    // The labels are padded to one width, so in a fixed-pitch font every value starts in the same
    // column. An empty field leaves only its label. No separator follows the last line.
    return QStringList{QStringLiteral("Kullanıcı: ") + kullanici, QStringLiteral("Cari     : ") + cari,
        QStringLiteral("Teslim   : ") + teslim, QStringLiteral("Kargo    : ") + gonderim,
        QStringLiteral("Tutar    : ") + tutar, QStringLiteral("Kargo    : ") + kargo,
        QStringLiteral("Açıklama : ") + aciklama}
        .join(QStringLiteral("\r\n"));
}

// A tool window whose only title bar hints are the title and a close button.
TONAYSIP::TONAYSIP(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));

    auto *column = new QVBoxLayout(this);
    // With SetFixedSize the dialog always takes its layout's size hint and cannot be resized by
    // hand. A later setFixedHeight on the summary area therefore changes the window's height too.
    column->setSizeConstraint(QLayout::SetFixedSize); // sized to its contents
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(10);

    // Courier New where installed; any fixed-pitch face elsewhere, or the colons would not line up.
    const QFont summaryFont = boldFont(QStringLiteral("Courier New"), 16, QFont::TypeWriter);
    // A long note wraps within the summary's width, and a tall one scrolls inside the window
    // rather than the window growing past the screen.
    auto *summaryArea = new QScrollArea(this);
    summaryArea->setObjectName(QStringLiteral("summaryArea"));
    summaryArea->setFrameShape(QFrame::NoFrame);
    summaryArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget lets the label take the viewport's width, so its word wrap follows the
    // area and only vertical scrolling is needed.
    summaryArea->setWidgetResizable(true);
    summaryArea->viewport()->setAutoFillBackground(false); // the window's own background, as before
    Label2 = new QLabel(summaryArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(summaryFont);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summaryArea->setWidget(Label2);
    Label2->setAutoFillBackground(false);
    // The scroll bar's width is added so the text keeps kSummaryWidth of room even when the bar
    // appears. This is the width that setVisible measures the label's height for.
    summaryArea->setFixedWidth(kSummaryWidth + summaryArea->verticalScrollBar()->sizeHint().width());
    // The stretch lets the summary, rather than the question or the buttons, absorb any height
    // change.
    column->addWidget(summaryArea, 1);
    // Kept so setVisible can fix the area's height before each show.
    m_summaryArea = summaryArea;

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(summaryFont);
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    column->addWidget(Label3);

    Label1 = new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont(QStringLiteral("Tahoma"), 20));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    column->addWidget(Label1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 8, 0, 12);
    Button1 = new QPushButton(QStringLiteral("Evet"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Hayır"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter presses the focused button; the window opens on "Evet".
    for (QPushButton *b : {Button1, Button2}) {
        b->setMinimumSize(120, 36);
        // With auto-default, the button that has focus becomes the default button, so Enter
        // presses it.
        b->setAutoDefault(true);
    }
    row->addWidget(Button1);
    row->addStretch(1);
    row->addWidget(Button2);
    column->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Button1->setFocus();
}

void TONAYSIP::setVisible(bool visible)
{
    // show() reaches here with true before the window is laid out, so the fixed heights set below
    // decide the window's size. Example: the text needs 600 px, the screen's available height is
    // 800 and the layout's hint is 900. Room is 800 − 60 = 740 and over is 160, so the area
    // becomes max(440, four text lines) = 440.
    if (visible) {
        // The summary takes the height its text needs, as far as the screen leaves room for it.
        const int needed = Label2->heightForWidth(kSummaryWidth);
        m_summaryArea->setFixedHeight(needed);
        // screen() can be null before the widget is placed, and then the full height is kept.
        if (const QScreen *s = screen()) {
            const int room = s->availableGeometry().height() - kWindowFrame;
            // The layout's hint is read after the area was set to its full height, so over is
            // exactly how much the summary must give up.
            const int over = layout()->sizeHint().height() - room;
            if (over > 0)
                m_summaryArea->setFixedHeight(std::max(needed - over, 4 * Label2->fontMetrics().height()));
        }
    }
    QDialog::setVisible(visible);
}

void TONAYSIP::showEvent(QShowEvent *event)
{
    // The base show runs first, so rect() already has the fixed size when the dialog is centred.
    QDialog::showEvent(event);
    // Without a parent, Qt's own placement stays. The dialog's client rectangle, not its frame, is
    // centred on the owner's frame.
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

} // namespace dovrek
