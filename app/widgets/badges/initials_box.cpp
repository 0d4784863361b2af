#include "widgets/badges/initials_box.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "widgets/theme/app_theme.h"

namespace {
// The first n characters as the reader sees them: whole code points, so a letter outside the
// basic plane is never cut in half.
QString leading(const QString& word, int n) {
  const QList<uint> ucs = word.toUcs4();
  QString out;
  for (int i = 0; i < qMin<qsizetype>(n, ucs.size()); ++i) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs[i]), 1);
  return out;
}
}  // namespace

QString initialsOf(const QString& name) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  // Marks such as "&" or "." stand for no one: only letters and digits make initials, so
  // "M&P Traders" gives MT rather than M&.
  QStringList words;
  for (const QString& w : name.trimmed().split(blanks, Qt::SkipEmptyParts)) {
    QString kept;
    for (const char32_t c : w.toUcs4())
      if (QChar::isLetterOrNumber(c)) kept += QString::fromUcs4(&c, 1);
    if (!kept.isEmpty()) words << kept;
  }
  if (words.isEmpty()) return QStringLiteral("?");
  if (words.size() == 1) return leading(words.first(), 2).toUpper();
  return (leading(words.at(0), 1) + leading(words.at(1), 1)).toUpper();
}

InitialsBox::InitialsBox(const QString& name, const QColor& color, const QColor& textColor, int size, QWidget* parent)
    : QWidget(parent), _color(color) {
  setFixedSize(size, size);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  _label = new QLabel(this);
  _label->setTextFormat(Qt::PlainText);
  _label->setAlignment(Qt::AlignCenter);
  QFont f = _label->font();
  f.setBold(true);
  f.setPixelSize(qMax(10, qRound(size * 0.36)));
  _label->setFont(f);
  QPalette pal = _label->palette();
  pal.setColor(QPalette::WindowText, textColor);
  _label->setPalette(pal);
  lay->addWidget(_label);
  setName(name);
}

InitialsBox::InitialsBox(const QString& name, Tone tone, int size, QWidget* parent)
    : InitialsBox(name, AppTheme::toneBackground(tone), AppTheme::toneInk(tone), size, parent) {}

void InitialsBox::setName(const QString& name) { _label->setText(initialsOf(name)); }
QString InitialsBox::shownText() const { return _label->text(); }

void InitialsBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), AppTheme::radiusSmall, AppTheme::radiusSmall);
  p.fillPath(path, _color);
}
