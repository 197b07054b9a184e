#include "views/FilterFrm.h"

#include "platform/db/DateEdit.h"
#include "platform/WindowPlacement.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamisko {

FilterForm::FilterForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Bevel1(new QFrame(this)),
      Label1(new QLabel(QStringLiteral("Εμφάνιση εγγραφών με ημερομηνία:"), this)),
      Label2(new QLabel(QStringLiteral("από"), this)),
      Label3(new QLabel(QStringLiteral("έως"), this)), StartDate(new DateEdit(this)),
      EndDate(new DateEdit(this)), OKBtn(new QPushButton(QStringLiteral("Εντάξει"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Άκυρο"), this))
{
    setObjectName(QStringLiteral("FilterForm"));
    setWindowTitle(QStringLiteral("Ταμίσκες"));
    setModal(true);
    // Laid out in the application's font, so that it grows with the system's.
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too

    auto* dates = new QGridLayout(Bevel1);
    dates->setContentsMargins(14, 14, 14, 14);
    dates->setColumnMinimumWidth(0, 24);
    dates->addWidget(Label1, 0, 0, 1, 3);
    dates->addWidget(Label2, 1, 1);
    dates->addWidget(StartDate, 1, 2);
    dates->addWidget(Label3, 2, 1);
    dates->addWidget(EndDate, 2, 2);
    StartDate->setMinimumWidth(
        StartDate->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
        StartDate->sizeHint().height() * 2);
    EndDate->setMinimumWidth(StartDate->minimumWidth());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    // A fixed border, as the dialog always had, at whatever size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, StartDate);
    setTabOrder(StartDate, EndDate);
}

void FilterForm::setRange(double start, double end)
{
    StartDate->setDayNumber(start);
    EndDate->setDayNumber(end);
}

void FilterForm::takeRange()
{
    FilterStart = StartDate->dayNumber().value_or(0);
    FilterEnd = EndDate->dayNumber().value_or(0);
}

void FilterForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(*this);
    OKBtn->setFocus(Qt::OtherFocusReason);
}

} // namespace tamisko
