#include "host/second_copy_notice.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/layout/screen_kit.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"

namespace {
QLabel* plainLabel(const char* name, const char* look) {
  auto* l = new QLabel();
  l->setObjectName(QLatin1String(name));
  l->setProperty("look", QLatin1String(look));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignHCenter);
  return l;
}
}  // namespace

QString SecondCopyNotice::titleText() { return ::tr(QStringLiteral("Calvora is already open")); }

QString SecondCopyNotice::bodyText() {
  return ::tr(QStringLiteral("Calvora is already open on this computer with the same data, so this copy does not "
                             "start: two copies could save the same bill twice. Use the Calvora window that is open."));
}

QString SecondCopyNotice::noLockTitleText() { return ::tr(QStringLiteral("Calvora cannot lock its data")); }

QString SecondCopyNotice::noLockBodyText(const QString& folder) {
  return ::tr(QStringLiteral("Calvora could not lock its data folder {path}, so this copy does not start: without the "
                             "lock, two copies could save the same bill twice. Allow this user to open and change "
                             "that folder, keep it on a disk of this computer, then open Calvora again."),
              {{QStringLiteral("path"), folder}});
}

QString SecondCopyNotice::linkedTitleText() { return ::tr(QStringLiteral("Calvora cannot use its data file")); }

QString SecondCopyNotice::linkedBodyText(const QString& file, const QString& target) {
  if (!target.isEmpty())
    return ::tr(QStringLiteral("Calvora's data file {path} is a link to {target}, so this copy does not start: a copy "
                               "on another data folder could write the same file, and two copies could save the same "
                               "bill twice. Close every open Calvora, put the file itself in place of the link, so "
                               "that only one data folder holds it, then open Calvora again."),
                {{QStringLiteral("path"), file}, {QStringLiteral("target"), target}});
  return ::tr(QStringLiteral("Calvora's data file {path} has another name on this disk (a hard link), so this copy "
                             "does not start: a copy on another data folder could write the same file, and two copies "
                             "could save the same bill twice. Close every open Calvora, delete the file's other name, so "
                             "that only this data folder holds it, then open Calvora again."),
              {{QStringLiteral("path"), file}});
}

SecondCopyNotice* SecondCopyNotice::linked(const QString& file, const QString& target, QWidget* parent) {
  return new SecondCopyNotice(linkedTitleText(), linkedBodyText(file, target), parent);
}

SecondCopyNotice::SecondCopyNotice(QWidget* parent) : SecondCopyNotice(titleText(), bodyText(), parent) {}

SecondCopyNotice::SecondCopyNotice(const QString& unlockedFolder, QWidget* parent)
    : SecondCopyNotice(noLockTitleText(), noLockBodyText(unlockedFolder), parent) {}

SecondCopyNotice::SecondCopyNotice(const QString& title, const QString& body, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("secondCopyNotice"));
  setWindowTitle(QStringLiteral("Calvora"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QWidget();
  column->setMaximumWidth(440);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  col->setSpacing(12);
  col->addWidget(new BrandMark(40), 0, Qt::AlignHCenter);
  col->addWidget(new IconBadge(QStringLiteral("info"), Tone::info, 52), 0, Qt::AlignHCenter);
  _title = plainLabel("secondCopyTitle", "titleMedium");
  _text = plainLabel("secondCopyText", "lead");
  _title->setText(title);
  _text->setText(body);
  col->addWidget(_title);
  col->addWidget(_text);
  _ok = new QPushButton(::tr(QStringLiteral("OK")));
  _ok->setObjectName(QStringLiteral("secondCopyOk"));
  _ok->setProperty("kind", QStringLiteral("primary"));
  _ok->setDefault(true);
  connect(_ok, &QPushButton::clicked, this, &QWidget::close);
  col->addWidget(_ok, 0, Qt::AlignHCenter);
  centreColumn(this, column);
  resize(520, 420);
}

void SecondCopyNotice::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier)) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}
