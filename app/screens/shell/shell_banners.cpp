/*
 * Draws a strip with an icon, a message and a button, and builds two banners on it. The base class
 * lays out the row and paints the background, while each subclass brings its icon, its click
 * handler and its texts. Both subclasses write their texts in retranslate(), once from the
 * constructor and again whenever the language changes.
 */
#include "screens/shell/shell_banners.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/lang.h"
#include "screens/shared/device_upload.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
}  // namespace

ShellBanner::ShellBanner(const QString& icon, bool safeTop, QWidget* parent) : QWidget(parent) {
  setObjectName(S("shellBanner"));
  auto* row = new QHBoxLayout(this);
  // The desktop window has no system inset above its content, so safeTop adds nothing here.
  Q_UNUSED(safeTop);
  // The strip is painted from 8 pixels down, so the top margin is those 8 plus 6 of padding, equal
  // to the 6 below.
  row->setContentsMargins(AppTheme::spaceL, 8 + 6, AppTheme::spaceL, 6);
  row->setSpacing(10);
  _icon = new QLabel();
  _icon->setPixmap(AppIcons::pixmap(icon, AppTheme::color(AppTheme::darkGreen), 20));
  row->addWidget(_icon);
  _message = new QLabel();
  _message->setObjectName(S("bannerMessage"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  QFont f = _message->font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  _message->setFont(f);
  QPalette p = _message->palette();
  p.setColor(QPalette::WindowText, AppTheme::color(AppTheme::deepestGreen));
  _message->setPalette(p);
  row->addWidget(_message, 1);
  _button = new QPushButton();
  _button->setObjectName(S("bannerButton"));
  _button->setProperty("kind", S("primary"));
  row->addWidget(_button);
}

QString ShellBanner::message() const { return _message->text(); }

void ShellBanner::setMessage(const QString& text) { _message->setText(text); }

void ShellBanner::setButtonText(const QString& text) {
  _button->setText(text);
  _button->setMinimumSize(btnSize(this, 0, 36));
}

void ShellBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The top 8 pixels are left unfilled as a gap above the strip; the second call draws a one-pixel
  // line over its lowest row.
  p.fillRect(rect().adjusted(0, 8, 0, 0), AppTheme::color(AppTheme::lightGreen));
  p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::color(AppTheme::paleGreen));
}

UploadBanner::UploadBanner(bool safeTop, QWidget* parent) : ShellBanner(S("cloud_up"), safeTop, parent) {
  // Replaces the name the base constructor gave, so a lookup for "shellBanner" does not match this
  // widget.
  setObjectName(S("uploadBanner"));
  connect(button(), &QPushButton::clicked, this, [this] { sendDeviceDataOnline(this); });
  // Called directly, because no LanguageChange event arrives for the language already in force.
  retranslate();
}

void UploadBanner::retranslate() {
  setMessage(::tr(S("Your shop is Online now. Send this device's data online.")));
  setButtonText(::tr(S("Send now")));
}

void UploadBanner::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  ShellBanner::changeEvent(e);
}

UpdateBanner::UpdateBanner(const QString& version, std::function<void(QWidget*)> onUpdate, bool safeTop,
                           QWidget* parent)
    : ShellBanner(S("update_device"), safeTop, parent), _version(version) {
  setObjectName(S("updateBanner"));
  // The lambda keeps its own copy of onUpdate, so the caller's may go away; an empty function
  // makes the click do nothing.
  connect(button(), &QPushButton::clicked, this, [this, onUpdate] {
    if (onUpdate) onUpdate(this);
  });
  retranslate();
}

void UpdateBanner::retranslate() {
  // The message is joined without ::tr, so a language switch changes only the button.
  setMessage(S("Please update to version ") + _version + S(" to keep using the app."));
  setButtonText(::tr(S("Update")));
}

void UpdateBanner::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  ShellBanner::changeEvent(e);
}
