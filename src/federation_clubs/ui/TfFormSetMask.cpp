/*
 * Builds the edit dialog for one form-set row of `sets`, binding most widgets to the row's fields
 * through the form's binding and keeping the row in edit while the dialog is open. The
 * payment-term days and due date are watched on editingFinished and clear each other, the footer
 * is trimmed when it loses focus through the event filter, and choosing a type writes the report
 * file into FORMFILE. The logo's bytes are checked with QImage before they are stored and posted,
 * and the preview is redrawn whenever the LOGO field changes in the dataset. The sender editor is
 * not bound: FormActivate loads its text from the row and okClicked writes it back only when it
 * was changed, before posting.
 */
#include "federation_clubs/ui/TfFormSetMask.h"

#include "foundation/app/AppContext.h"
#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"
#include "foundation/forms/FormBinding.h"
#include "foundation/forms/FormFields.h"
#include "foundation/interaction/Prompter.h"
#include "foundation/widgets/controls/DateEdit.h"
#include "foundation/widgets/controls/TfrmOkCancel.h"
#include "reports/ui/TfrmRTEditor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qel {

namespace {

// The one field name used both to load the sender editor in FormActivate and to save it in
// okClicked, so both always touch the same column.
const QString kSender = QStringLiteral("ABSENDER");

// The note beside the footer and payment-term texts: which placeholders the print replaces.
QString placeholderNote(FormSetLevel level)
{
    // The lines are joined with '\n' into one label text; the only line that differs between
    // federation and club is the MANDANTEN_ID line, in where its comma and trailing space sit.
    return QStringList{
        QStringLiteral("Hinweis f. Fuß- od. Zahlungszieltext:"),
        QStringLiteral("(Bei Lastschriften wird statt Zahlungsziel"),
        QStringLiteral("der Lastschrifttext gedruckt!)"),
        QString(),
        QStringLiteral("Falls das og. Datum in den Text "),
        QStringLiteral("eingefügt werden soll, muss an der "),
        QStringLiteral("gewünschten Position der Platzhalter "),
        QStringLiteral("[DATUM] stehen, "),
        QStringLiteral("(eckige Klammern inklusive)."),
        QStringLiteral("Zusätzlich sind folgende Platzhalter "),
        QStringLiteral("möglich:"),
        QStringLiteral("[BIC], [IBAN], [GLÄUBIGER_ID],"),
        level == FormSetLevel::Federation ? QStringLiteral("[MANDANTEN_ID] ,") : QStringLiteral("[MANDANTEN_ID], "),
        QStringLiteral("[GNR] für Gartennr."),
        QString(),
        QStringLiteral("Der Bereich wird nicht vergrößert, es "),
        QStringLiteral("können max. 3 Zeilen gedruckt "),
        QStringLiteral("werden."),
    }.join(u'\n');
}

QPlainTextEdit* memo(int lines)
{
    auto* edit = new QPlainTextEdit;
    // The height is the font's line spacing times `lines` plus 12 pixels of frame; with a 15-pixel
    // line spacing memo(3) is 57 pixels high and memo(4) is 72.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
    return edit;
}

} // namespace

// The level picks both the object name (TfVBFMask or TfVEFMask) and, further down, several
// captions and the club-only address-window line.
TfFormSetMask::TfFormSetMask(FormSetLevel level, AppContext& context, RecordSet& sets, QWidget* parent)
    : RecordForm(context, sets, QStringLiteral("Formular-Definition"),
                 level == FormSetLevel::Federation ? QStringLiteral("TfVBFMask") : QStringLiteral("TfVEFMask"), parent),
      m_level(level), m_sets(sets)
{
    const bool federation = level == FormSetLevel::Federation;
    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QFormLayout;
    auto* right = new QVBoxLayout;
    // Stretch 3 to 1: the field column takes three quarters of the width, the logo and the
    // placeholder note the remaining quarter.
    columns->addLayout(left, 3);
    columns->addLayout(right, 1);
    FormFields f(*m_binding, left);

    f.text(QStringLiteral("Formular-Name:"), QStringLiteral("FORMULAR"))
        ->setToolTip(QStringLiteral("Formularname (=Reportname)"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("cbTyp"));
    // chooseType passes the chosen item's text to FormFileOfType, so these texts are the type
    // codes themselves.
    m_type->addItems({QStringLiteral("R"), QStringLiteral("M1"), QStringLiteral("M2")});
    m_type->setToolTip(QStringLiteral("Formulartyp, R:Rechnung, M1:1.Mahnung, M2: 2.Mahnung"));
    f.add(QStringLiteral("Formulartyp:"), m_type, QStringLiteral("TYP"));
    // QComboBox emits activated only for a choice by the user, so showing a stored row through the
    // binding does not overwrite its FORMFILE.
    connect(m_type, &QComboBox::activated, this, &TfFormSetMask::chooseType);
    f.add(federation ? QStringLiteral("ID_VB (interne ID):") : QStringLiteral("ID_VE (interne ID):"), new QLabel,
          FormSetOwnerField(level));

    // The rich-text sender is added as a plain row, not through FormFields, so its text moves only
    // through LoadFieldContent and SaveFieldContent with kSender.
    m_sender = new TfrmRTEditor;
    m_sender->setPlainText(false);
    m_sender->setMinimumHeight(220);
    left->addRow(federation ? QStringLiteral("Absender (Briefkopf):") : QStringLiteral("Absender:"), m_sender);
    if (!federation)
        f.text(QStringLiteral("Absender (Sichtfenster):"), QStringLiteral("ABSZEILE"));
    f.text(QStringLiteral("Titelzeile (Betreff):"), QStringLiteral("TITEL"));
    f.text(QStringLiteral("Unser Zeichen:"), QStringLiteral("UZEICHEN"));
    f.add(federation ? QStringLiteral("Rechnungs-\nKopftext:") : QStringLiteral("Kopftext:"), memo(3),
          QStringLiteral("KOPFTEXT"));
    m_footer = f.add(federation ? QStringLiteral("Rechnungs-\nFußtext:") : QStringLiteral("Fußtext:"), memo(4),
                     QStringLiteral("FUSSTEXT"));
    m_footer->setObjectName(QStringLiteral("eFusstext"));
    // The filter catches the footer's FocusOut and runs leaveFooter; a memo has no editingFinished
    // signal of its own.
    m_footer->installEventFilter(this);
    f.add(federation ? QStringLiteral("Rechnungs-\nZahlzieltext:") : QStringLiteral("Zahlungsziel:"), memo(3),
          QStringLiteral("ZZTEXT"));
    f.add(QStringLiteral("Lastschrifttext:"), memo(3), QStringLiteral("LSTEXT"));

    auto* terms = new QWidget;
    auto* termsLayout = new QHBoxLayout(terms);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    m_days = new QSpinBox;
    m_days->setObjectName(QStringLiteral("eZZTage"));
    // The spin box never gives a negative day count, so leaveDate's non-zero test only ever sees 1
    // to 9999.
    m_days->setRange(0, 9999);
    m_binding->bind(m_days, QStringLiteral("ZZTAGE"));
    m_date = new DateEdit;
    m_date->setObjectName(QStringLiteral("eZZielDatum"));
    m_binding->bind(m_date, QStringLiteral("ZZIELDATUM"));
    termsLayout->addWidget(new QLabel(QStringLiteral("Zahlungsziel in Tagen:")));
    termsLayout->addWidget(m_days);
    termsLayout->addSpacing(12);
    termsLayout->addWidget(new QLabel(QStringLiteral("Zahlungsziel:")));
    termsLayout->addWidget(new QLabel(QStringLiteral("Datum:")));
    termsLayout->addWidget(m_date);
    termsLayout->addStretch(1);
    left->addRow(terms);
    // Days and date are reconciled only when the user finishes editing one of them, not on every
    // keystroke.
    connect(m_days, &QSpinBox::editingFinished, this, &TfFormSetMask::leaveDays);
    connect(m_date, &DateEdit::editingFinished, this, &TfFormSetMask::leaveDate);

    auto* logoBox = new QGroupBox(QStringLiteral(" Logo: (BMP-Format)"));
    auto* logoLayout = new QVBoxLayout(logoBox);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("imLogo"));
    m_logo->setMinimumSize(160, 100);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    logoLayout->addWidget(m_logo, 1);
    auto* logoButtons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Laden"));
    load->setObjectName(QStringLiteral("btLogoLaden"));
    auto* clear = new QPushButton(QStringLiteral("Löschen"));
    clear->setObjectName(QStringLiteral("btLogoLoeschen"));
    // Without auto-default, pressing Return in a field of the dialog does not press "Laden" or
    // "Löschen".
    for (QPushButton* b : {load, clear})
        b->setAutoDefault(false);
    logoButtons->addWidget(load);
    logoButtons->addWidget(clear);
    logoLayout->addLayout(logoButtons);
    connect(load, &QPushButton::clicked, this, &TfFormSetMask::loadLogo);
    connect(clear, &QPushButton::clicked, this, &TfFormSetMask::clearLogo);
    right->addWidget(logoBox);
    auto* note = new QLabel(placeholderNote(level));
    note->setObjectName(QStringLiteral("lHinweis"));
    // Selectable so the user can copy a placeholder such as [DATUM] into one of the texts.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(note);
    right->addStretch(1);

    // Days and date exclude each other; a row with both is refused before it is posted.
    m_binding->addCheck(
        [](const RecordSet& set) {
            // The check is registered together with m_days as its widget; whether days and date
            // conflict is decided by PaymentTermConflict.
            return PaymentTermConflict(set.value(QStringLiteral("ZZTAGE")), set.value(QStringLiteral("ZZIELDATUM")));
        },
        m_days);

    // OK returns okClicked's result; false keeps the dialog open.
    okCancel()->setOkHandler([this] { return okClicked(); });
    // Any change of the LOGO field, from loading, clearing or the binding, redraws the preview;
    // the name is compared case-insensitively.
    connect(&m_sets, &RecordSet::valueChanged, this, [this](int field) {
        if (m_sets.field(field).name.compare(QLatin1String("LOGO"), Qt::CaseInsensitive) == 0)
            showLogo();
    });
    layOut(body);
}

void TfFormSetMask::FormActivate()
{
    // With no current row there is nothing to edit, and a row already in edit is left as it is.
    if (m_sets.currentRow() >= 0 && !m_sets.isEditing())
        m_binding->edit();
    m_sender->LoadFieldContent(m_sets, kSender);
    showLogo();
}

void TfFormSetMask::chooseType(int index)
{
    // A negative index means no item was chosen; FORMFILE stays unchanged.
    if (index < 0)
        return;
    m_binding->setValue(QStringLiteral("FORMFILE"), FormFileOfType(m_level, m_type->itemText(index)));
}

void TfFormSetMask::leaveDays()
{
    const Value days = m_sets.value(QStringLiteral("ZZTAGE"));
    // Days of 30 with a date set clears the date; days of 0 or empty leave the date alone.
    if (!days.isEmpty() && days.toInt() > 0 && !m_sets.value(QStringLiteral("ZZIELDATUM")).isEmpty())
        m_binding->setValue(QStringLiteral("ZZIELDATUM"), Value());
}

void TfFormSetMask::leaveDate()
{
    const Value date = m_sets.value(QStringLiteral("ZZIELDATUM"));
    // A valid date with days of 14 sets the days to 0, not to empty; an invalid or empty date
    // changes nothing.
    if (!date.isEmpty() && date.toDate().isValid() && m_sets.value(QStringLiteral("ZZTAGE")).toInt() != 0)
        m_binding->setValue(QStringLiteral("ZZTAGE"), 0);
}

void TfFormSetMask::leaveFooter()
{
    const QString footer = m_sets.value(QStringLiteral("FUSSTEXT")).toString();
    if (footer.isEmpty())
        return;
    // Writes back only when trimming changed something, so an untouched footer does not modify the
    // row; a footer that trims to nothing is stored as an empty value rather than an empty string.
    const QString trimmed = TrimFooterLines(footer);
    if (trimmed != footer)
        m_binding->setValue(QStringLiteral("FUSSTEXT"), trimmed.isEmpty() ? Value() : Value(trimmed));
}

bool TfFormSetMask::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed, never consumed: the footer still gets its FocusOut.
    if (watched == m_footer && event->type() == QEvent::FocusOut)
        leaveFooter();
    return QDialog::eventFilter(watched, event);
}

void TfFormSetMask::loadLogo()
{
    Prompter& prompter = m_context.prompter();
    const std::optional<QString> chosen =
        prompter.chooseOpenFile(QStringLiteral("Logo laden"), QString(), LogoFileFilter());
    // A cancelled dialog and an empty path both leave the stored logo untouched.
    if (!chosen || chosen->isEmpty())
        return;
    const QFileInfo info(*chosen);
    // Files above kLogoQuestionSize need the user's confirmation first; declining stops before the
    // file is read.
    if (info.size() > kLogoQuestionSize && !prompter.confirm(LogoSizeQuestion(info.size())))
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter.error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(*chosen)));
        return;
    }
    const QByteArray bytes = file.readAll();
    // The logo is printed through Qt's image readers; a picture they cannot read (Windows
    // metafiles among them) would print as nothing.
    QImage image;
    // The bytes are decoded once here only as a test; an unreadable picture is refused before
    // anything reaches the row.
    if (!image.loadFromData(bytes)) {
        prompter.error(QStringLiteral("Das Bild %1 kann nicht gelesen werden.\n"
                                      "Bitte wählen Sie ein Bild im Format BMP, PNG, JPG, GIF, TIF oder ICO.")
                           .arg(info.fileName()));
        return;
    }
    // The file's own bytes are stored, not a re-encoded image; if the binding refuses the value,
    // nothing is posted.
    if (!m_binding->setValue(QStringLiteral("LOGO"), Value::bytes(bytes)))
        return;
    // The picture is kept in the row at once; the row stays in edit for the other fields.
    if (m_binding->post())
        m_binding->edit();
}

void TfFormSetMask::clearLogo()
{
    // Clearing fires the dataset's valueChanged for LOGO, which empties the preview through
    // showLogo.
    m_binding->setValue(QStringLiteral("LOGO"), Value());
}

void TfFormSetMask::showLogo()
{
    QImage image;
    const QByteArray bytes = m_sets.value(QStringLiteral("LOGO")).toBytes();
    // An empty field shows a blank frame; stored bytes that cannot be decoded show "(Bild nicht
    // lesbar)" instead.
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        m_logo->setPixmap(QPixmap());
        m_logo->setText(bytes.isEmpty() ? QString() : QStringLiteral("(Bild nicht lesbar)"));
        return;
    }
    // Scaled into the label's 160 by 100 minimum size, keeping proportions: a 400 by 200 picture
    // is shown at 160 by 80.
    m_logo->setPixmap(QPixmap::fromImage(image.scaled(m_logo->minimumSize(), Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation)));
}

bool TfFormSetMask::okClicked()
{
    // Trims here as well, so the footer is posted trimmed even when it never lost focus before OK.
    leaveFooter();
    // The row must be in edit before SaveFieldContent can write the sender text into it.
    if (!m_sets.isEditing())
        m_binding->edit();
    // An unchanged sender text stays as stored, also one written by another program.
    if (m_sender->isModified())
        m_sender->SaveFieldContent(m_sets, kSender);
    // A failed post returns false, so the dialog stays open with the row still in edit.
    return m_binding->post();
}

} // namespace qel
