/*
 * Shows a standing warning while AccountsApi says the figures come from this device, and hides the
 * whole widget otherwise.
 */
#include "screens/accounts/local_note.h"

#include <QVBoxLayout>

#include "services/accounts_api.h"
#include "widgets/feedback/notice_box.h"

LocalNote::LocalNote(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("localNote"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _notice = new NoticeBox(QStringLiteral("No internet: these figures are worked out from the records on this device. "
                                         "Entries made online are not included until you are back online."),
                          Tone::warn, QString(), QStringLiteral("cloud_off"), nullptr, QMargins(), this);
  layout->addWidget(_notice);
  connect(&AccountsApi::showingLocal(), &LocalBooksFlag::changed, this, &LocalNote::follow);
  // The connection above brings later changes, so the present value is applied once here; without
  // it the note would show whatever the flag says.
  follow(AccountsApi::showingLocal().value());
}

void LocalNote::follow(bool on) { setVisible(on); }
