#pragma once
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

// The Cancel and OK row that ends the kit's small dialogs: right-aligned, neither button a
// default (Enter belongs to the fields), Cancel rejects and OK accepts.
inline void addCancelOkRow(QDialog* dialog, QBoxLayout* layout, QPushButton* cancel, QPushButton* ok) {
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setProperty("kind", QStringLiteral("text"));
  cancel->setAutoDefault(false);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setProperty("kind", QStringLiteral("primary"));
  ok->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}
