#include "app/PasswordNewFrm.h"

#include "app/PasswordEdit.h"
#include "data/DocumentFile.h"
#include "platform/DesignMetrics.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace tamisko {
namespace {

constexpr int kDesignPpi = 120;

// A caption above its edit, with the design's room for it.
void addField(QVBoxLayout& layout, QLabel* caption, PasswordEdit* edit, const DesignMetrics& d)
{
    caption->setBuddy(edit);
    caption->setMinimumHeight(d(22));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edit->setMinimumWidth(d(267));
    edit->setFixedHeight(d(24));
    layout.addWidget(caption);
    layout.addWidget(edit);
}

// Characters as the user sees them: an emoji, or a letter with an accent typed as a
// combining mark, is one.
qsizetype visibleLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The characters of the password (each once, in order) that the old form cannot use.
QString legacyRefusedCharacters(const QString& password)
{
    QString refused;
    for (const char32_t c : password.normalized(QString::NormalizationForm_C).toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!legacyPasswordBytes(character.toStdString()) && !refused.contains(character))
            refused += character;
    }
    return refused;
}

} // namespace

PasswordNewForm::PasswordNewForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      lblPass(new QLabel(QStringLiteral("lblPass"), this)), Pass(new PasswordEdit(this)),
      lblPassReenter(new QLabel(QStringLiteral("lblPassReenter"), this)),
      PassRe(new PasswordEdit(this)),
      cbCompatible(new QCheckBox(QStringLiteral("Συμβατό με παλαιότερα προγράμματα"), this)),
      lblCompatibleCost(new QLabel(QStringLiteral("Η παλιά μορφή σπάει πολύ πιο εύκολα και δεν "
                                                  "δείχνει αν το αρχείο αλλοιώθηκε."),
                                   this)),
      btnOK(new QPushButton(QStringLiteral("Εντάξει"), this)),
      btnCancel(new QPushButton(QStringLiteral("Άκυρο"), this))
{
    setObjectName(QStringLiteral("PasswordNewForm"));
    lblPass->setObjectName(QStringLiteral("lblPass"));
    Pass->setObjectName(QStringLiteral("Pass"));
    lblPassReenter->setObjectName(QStringLiteral("lblPassReenter"));
    PassRe->setObjectName(QStringLiteral("PassRe"));
    cbCompatible->setObjectName(QStringLiteral("cbCompatible"));
    lblCompatibleCost->setObjectName(QStringLiteral("lblCompatibleCost"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // 287 x 177 at the design's font: two captioned edits, the buttons on the right below.
    const DesignMetrics d(kDesignPpi);
    for (QPushButton* const button : {btnOK, btnCancel})
        button->setFixedSize(d.size(92, 30));
    auto* const buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    buttons->layout()->setSpacing(d(7));

    auto* const layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(d.margins(10, 9, 10, 10));
    layout->setSpacing(0);
    addField(*layout, lblPass, Pass, d);
    layout->addSpacing(d(16));
    addField(*layout, lblPassReenter, PassRe, d);
    // Unticked: a new password protects in the modern form. Shown only when offered, so
    // that the dialog keeps its designed size otherwise.
    auto* const compatibleBox = new QWidget(this);
    compatibleBox->setObjectName(QStringLiteral("compatibleBox"));
    auto* const compatibleLayout = new QVBoxLayout(compatibleBox);
    compatibleLayout->setContentsMargins(0, d(12), 0, 0);
    compatibleLayout->setSpacing(d(2));
    cbCompatible->setParent(compatibleBox);
    lblCompatibleCost->setParent(compatibleBox);
    lblCompatibleCost->setWordWrap(true);
    lblCompatibleCost->setMaximumWidth(d(267));
    compatibleLayout->addWidget(cbCompatible);
    compatibleLayout->addWidget(lblCompatibleCost);
    compatibleBox->hide();
    layout->addWidget(compatibleBox);
    layout->addSpacing(d(20));
    layout->addWidget(buttons);

    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &PasswordNewForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(Pass, PassRe);
    setTabOrder(PassRe, cbCompatible);
    setTabOrder(cbCompatible, btnOK);
    setTabOrder(btnOK, btnCancel);
    Pass->setFocus();

    layout->activate();
    CentreOnScreen(*this);
}

void PasswordNewForm::btnOKClick()
{
    const QString password = Pass->text();
    // The length rule comes first: a short first entry is too short even when the second
    // one differs.
    if (!password.isEmpty() && visibleLength(password) < MinLength) {
        QString message = TooShortFormat;
        if (const qsizetype at = message.indexOf(QLatin1String("%d")); at >= 0)
            message.replace(at, 2, QString::number(MinLength));
        refuse(message);
        return;
    }
    if (password != PassRe->text()) {
        refuse(MismatchMessage);
        return;
    }
    if (cbCompatible->isVisibleTo(this) && cbCompatible->isChecked()) {
        const QString refused = legacyRefusedCharacters(password);
        if (!refused.isEmpty()) {
            refuse(LegacyCharactersMessage.arg(refused));
            return;
        }
    }
    accept();
}

void PasswordNewForm::refuse(const QString& message)
{
    DialogService::instance().showError(windowTitle(), message);
    Pass->setFocus();
}

bool ChangePassword(std::string& Password, int MinLength, int HelpContext, const QString& Prompt,
                    const QString& ReenterPrompt, const QString& Caption,
                    const QString& MismatchMessage, const QString& TooShortFormat, bool* Compatible)
{
    PasswordNewForm form;
    help::setHelpContext(&form, HelpContext);
    form.lblPass->setText(Prompt);
    form.lblPassReenter->setText(ReenterPrompt);
    form.setWindowTitle(Caption);
    form.btnOK->setText(QStringLiteral("Εντάξει"));
    form.btnCancel->setText(QStringLiteral("Άκυρο"));
    form.MinLength = MinLength;
    form.MismatchMessage = MismatchMessage;
    form.TooShortFormat = TooShortFormat;
    const QString current = QString::fromStdString(Password);
    form.Pass->setText(current);
    form.PassRe->setText(current);
    if (Compatible) {
        form.cbCompatible->setChecked(*Compatible);
        form.cbCompatible->parentWidget()->show();
        form.layout()->activate();
        CentreOnScreen(form);
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    Password = form.Pass->text().toStdString();
    if (Compatible)
        *Compatible = form.cbCompatible->isChecked();
    return true;
}

} // namespace tamisko
