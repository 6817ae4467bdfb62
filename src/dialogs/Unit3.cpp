// The Readme viewer: layout, and reading "Readme.txt" into its text view.
#include "dialogs/Unit3.h"

#include "dialogs/ReadmeText.h"
#include "platform/Application.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vantorel {

namespace {

// The read-only view keeps Enter to itself, so Enter closes the dialog only once the focus has
// moved to the OK button.
class ReadmeView final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // An accepted key event is not passed on to the parent, so the dialog never sees this
            // Enter and its default button stays unpressed.
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

} // namespace

// Builds the widgets first and reads the file last, because FormCreate writes into RichEdit1.
TOKBottomDlg1::TOKBottomDlg1(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("VantorelのReadme"), QSize(531, 365))
{
    setObjectName(QStringLiteral("OKBottomDlg1"));

    RichEdit1 = new ReadmeView(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 0, 531, 324);
    RichEdit1->setReadOnly(true);
    // Must follow setReadOnly, which replaces the interaction flags with its own.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setFocusPolicy(Qt::StrongFocus);
    RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking inside long words keeps each line within the width, which matters as the horizontal
    // bar is off.
    RichEdit1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setUndoRedoEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Fills the rest of the dialog below the view: 324 + 41 = 365.
    Panel1->setGeometry(0, 324, 531, 41);
    Panel1->setFrameShape(QFrame::NoFrame);

    OKBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Relative to Panel1, so the button sits at y = 332 in the dialog.
    OKBtn->setGeometry(231, 8, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(RichEdit1, OKBtn);
    RichEdit1->setFocus();
    showViewLines();

    Application.guard([this] { FormCreate(this); });
}

void TOKBottomDlg1::FormCreate(QObject*)
{
    try {
        appendTextFileLines("Readme.txt", viewLines_);
    } catch (...) {
        // Lines appended before the failure are still shown; the exception then goes on to the
        // guard in the constructor.
        showViewLines();
        throw;
    }
    showViewLines();
}

void TOKBottomDlg1::showViewLines()
{
    // Replaces the whole text from viewLines_, so repeated calls do not duplicate lines.
    RichEdit1->setPlainText(readmeDocumentText(viewLines_));
}

} // namespace vantorel
