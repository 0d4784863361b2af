#include "screens/selling/checkout_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QStackedWidget>
#include <QToolButton>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "screens/selling/bill_cards.h"
#include "screens/selling/bill_customer_card.h"
#include "screens/selling/bill_discount_card.h"
#include "screens/selling/bill_form.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/bill_line_tile.h"
#include "screens/selling/bill_mode_switch.h"
#include "screens/selling/bill_note_field.h"
#include "screens/selling/bill_payment_card.h"
#include "screens/selling/sale_payment.h"
#include "screens/selling/bill_text.h"
#include "screens/selling/bill_totals.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/sale_detail_screen.h"
#include "screens/selling/sale_done_bar.h"
#include "screens/selling/sale_receipt_view.h"
#include "screens/selling/save_bill_button.h"
#include "screens/selling/unsaved_bills_notice.h"
#include "screens/shared/customer_sheet.h"
#include "screens/shared/payment_sheet.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "selling/submit_bill.h"
#include "services/session.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

// What of the bill a cashier changes to mend a refused save. The bill's number for the service
// is the page's own; an account or method the refused bill had none of is the page's filling in.
Row mendable(const CartModel& bill, const Row& refused) {
  Row r = bill.toJson();
  r.remove(QStringLiteral("ref"));
  if (!refused.isEmpty() && refused.value(QStringLiteral("account")).toString().isEmpty()) {
    r.insert(QStringLiteral("account"), refused.value(QStringLiteral("account")));
    r.insert(QStringLiteral("method"), refused.value(QStringLiteral("method")));
  }
  return r;
}
QString S(const char* s) { return QString::fromLatin1(s); }

bool isBackKey(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) ||
         (k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier);
}
}  // namespace

CheckoutScreen::CheckoutScreen(std::shared_ptr<CartModel> bill, QWidget* parent)
    : QWidget(parent), _bill(std::move(bill)) {
  setObjectName(S("checkoutScreen"));
  setProperty("look", S("surface"));
  setAttribute(Qt::WA_StyledBackground);
  setFocusPolicy(Qt::StrongFocus);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* appBar = new QFrame(this);
  appBar->setObjectName(S("checkoutAppBar"));
  appBar->setProperty("look", S("appBar"));
  auto* top = new QHBoxLayout(appBar);
  top->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  top->setSpacing(AppTheme::spaceXs);
  _back = new QToolButton(appBar);
  _back->setObjectName(S("checkoutBack"));
  _back->setAutoRaise(true);
  _back->setIconSize(QSize(22, 22));
  _back->setFixedSize(40, 40);
  connect(_back, &QToolButton::clicked, this, &CheckoutScreen::close);
  top->addWidget(_back);
  // One line: a long walk-in name ends in an ellipsis (whole while pointed at) rather than
  // pushing the page down line by line.
  _title = new ElideLabel(appBar);
  _title->setObjectName(S("checkoutTitle"));
  _title->setProperty("look", S("title"));
  top->addWidget(_title, 1);
  page->addWidget(appBar);
  // The bill finished here is one of the open bills: a failure to keep them is said here too,
  // under the bar, from the first one on.
  const auto unsaved = [this, page] {
    BillBook& book = BillBook::instance();
    if (findChild<UnsavedBillsNotice*>() || !book.unsaved()) return;
    page->insertWidget(1, new UnsavedBillsNotice(&book, this));
  };
  connect(&BillBook::instance(), &BillBook::unsavedChanged, this, unsaved);
  unsaved();

  _bodies = new QStackedWidget(this);
  page->addWidget(_bodies, 1);
  _scroll = new QScrollArea();
  _scroll->setObjectName(S("checkoutScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _bodies->addWidget(_scroll);
  _editing = new QStackedWidget();
  _scroll->setWidget(_editing);

  _addItems = new QPushButton();
  _addItems->setObjectName(S("addItems"));
  _addItems->setProperty("kind", S("primary"));
  _addItems->setAutoDefault(false);
  connect(_addItems, &QPushButton::clicked, this, &CheckoutScreen::close);
  _empty = new EmptyState(S("cart"), S("No items"), S("Add medicines first."), _addItems);
  _editing->addWidget(_empty);

  _filled = new QWidget();
  auto* fc = new QVBoxLayout(_filled);
  fc->setContentsMargins(AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceL);
  fc->setSpacing(AppTheme::spaceS);
  auto* errors = new QWidget(_filled);
  _errorHolder = new QVBoxLayout(errors);
  _errorHolder->setContentsMargins(0, 0, 0, 0);
  fc->addWidget(errors);
  _split = new QBoxLayout(QBoxLayout::TopToBottom);
  fc->addLayout(_split);
  fc->addStretch(1);

  _left = new QWidget(_filled);
  auto* lc = new QVBoxLayout(_left);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout();
  _count = new QLabel(_left);
  _count->setObjectName(S("checkoutCount"));
  _count->setTextFormat(Qt::PlainText);
  _count->setProperty("look", S("section"));
  _addMore = new QPushButton(_left);
  _addMore->setObjectName(S("addMore"));
  _addMore->setProperty("kind", S("text"));
  _addMore->setAutoDefault(false);
  _addMore->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 18));
  connect(_addMore, &QPushButton::clicked, this, &CheckoutScreen::close);
  head->addWidget(_count, 1);
  head->addWidget(_addMore);
  lc->addLayout(head);
  auto* linesCard = new QFrame(_left);
  linesCard->setObjectName(S("checkoutLines"));
  linesCard->setProperty("look", S("card"));
  auto* lcc = new QVBoxLayout(linesCard);
  lcc->setContentsMargins(AppTheme::spaceM, AppTheme::spaceXs, AppTheme::spaceM, AppTheme::spaceXs);
  _lines = new BillLineList(
      _bill.get(), [](CartModel* b, const CartLine& l, QWidget* p) { return new BillLineTile(b, l, p); },
      [](QWidget* row, const CartLine& l) { static_cast<BillLineTile*>(row)->setLine(l); }, linesCard);
  lcc->addWidget(_lines);
  lc->addWidget(linesCard);
  lc->addStretch(1);

  _right = new QWidget(_filled);
  auto* rc = new QVBoxLayout(_right);
  rc->setContentsMargins(0, 0, 0, 0);
  rc->setSpacing(AppTheme::spaceS);
  _form = new BillForm(_bill.get(), _right);
  rc->addWidget(_form);
  _summary = new QLabel(_right);
  _summary->setObjectName(S("checkoutSummary"));
  _summary->setTextFormat(Qt::PlainText);
  _summary->setProperty("look", S("section"));
  rc->addWidget(_summary);
  auto* totalsCard = new QFrame(_right);
  totalsCard->setObjectName(S("checkoutTotals"));
  totalsCard->setProperty("look", S("card"));
  auto* tc = new QVBoxLayout(totalsCard);
  tc->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  _totals = new BillTotals(_bill.get(), totalsCard);
  tc->addWidget(_totals);
  rc->addWidget(totalsCard);
  rc->addStretch(1);
  _split->addWidget(_left);
  _split->addWidget(_right);
  _editing->addWidget(_filled);

  _bars = new QStackedWidget(this);
  _bars->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  page->addWidget(_bars);
  _bar = new QFrame();
  _bar->setObjectName(S("checkoutBar"));
  _bar->setProperty("look", S("bottomBar"));
  auto* bar = new QHBoxLayout(_bar);
  bar->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  bar->setSpacing(AppTheme::spaceM);
  auto* totals = new QVBoxLayout();
  totals->setSpacing(0);
  _totalCaption = new QLabel(_bar);
  _totalCaption->setTextFormat(Qt::PlainText);
  _totalCaption->setProperty("look", S("muted"));
  _total = new QLabel(_bar);
  _total->setObjectName(S("checkoutTotal"));
  _total->setTextFormat(Qt::PlainText);
  _total->setProperty("look", S("headline"));
  totals->addWidget(_totalCaption);
  totals->addWidget(_total);
  bar->addLayout(totals, 1);
  _save = new SaveBillButton(_bill && _bill->quote(), false, [this] { save(); }, 50, _bar);
  _save->setObjectName(S("checkoutSave"));
  // 190 wide, or what a longer label in the other language needs.
  _save->setMinimumWidth(190);
  bar->addWidget(_save);
  _bars->addWidget(_bar);

  SalePayment::saveOnCtrlEnter(this, Qt::WindowShortcut, [this] {
    if (!_sale) save();
  });
  if (_bill)
    connect(_bill.get(), &CartModel::changed, this, [this] {
      // The message was about the bill as it was saved; once it is mended the message goes, but
      // not when the page itself fills in what the bill lacked (the account the chips offer).
      if (!_busy && !_error.isEmpty() && mendable(*_bill, _refused) != _refused) _error.clear();
      refresh();
    });
  _watch = new WideWatch(this, [this](bool wide) { setWide(wide); });
  setWide(false);
  retranslate();
}

void CheckoutScreen::setWide(bool wide) {
  // Side by side, three fifths and two fifths; or one column, the form below the lines.
  _split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // A narrow window gives the line editors all the width it can.
  const int side = wide ? AppTheme::spaceL : AppTheme::spaceS;
  _filled->layout()->setContentsMargins(side, AppTheme::spaceM, side, AppTheme::spaceL);
  _split->setSpacing(wide ? AppTheme::spaceL : AppTheme::spaceS);
  _split->setStretch(0, wide ? 3 : 0);
  _split->setStretch(1, wide ? 2 : 0);
  _split->setAlignment(_left, wide ? Qt::AlignTop : Qt::Alignment());
  _split->setAlignment(_right, wide ? Qt::AlignTop : Qt::Alignment());
}

void CheckoutScreen::save() {
  if (_busy || _sale || !_bill || _bill->isEmpty()) return;
  // A figure refused in its field (a discount of "1.2.3") or held at its limit (a discount of
  // 5000 %) is no figure the bill may be sold at: the field comes into view with its words.
  if (!NumberInput::readyToSave(this)) return;
  if (refusedAtCustomer()) return;
  // A field being edited gives up its value; the keys stay with the page.
  setFocus(Qt::OtherFocusReason);
  _busy = true;
  _error.clear();
  refresh();
  const std::shared_ptr<CartModel> bill = _bill;
  QPointer<CheckoutScreen> self(this);
  // The context outlives the page: a save that ends after the page is gone still takes the bill
  // out of the open bills.
  Futures::whenDone(submitBill(bill), QCoreApplication::instance(), [self, bill](QFuture<BillSaved> f) {
    std::optional<BillSaved> saved;
    QString error;
    try {
      Futures::rethrow(f);
      if (f.resultCount() > 0) saved = f.result();
      else error = billErrorText(nullptr);
    } catch (...) {
      error = billErrorText(std::current_exception());
    }
    if (saved) {
      if (self && !saved->quote) {
        self->_number = saved->no;
        self->_sale = saved->sale.value_or(Row());
      }
      BillBook::instance().close(bill.get());
    }
    if (!self) return;
    self->_busy = false;
    if (!saved) {
      self->_error = error;
      self->_refused = mendable(*bill, {});
      self->refresh();
      self->showError();
      return;
    }
    if (!self->isVisible()) return;
    if (saved->quote) {
      showToast(self, ::tr("Quotation {no} saved. No stock was taken.", {{"no", saved->no}}));
      Navigator* nav = Navigator::of(self);
      self->_savedQuote = true;
      self->close();
      QWidget* context = nav ? static_cast<QWidget*>(nav) : self->window();
      const PosPages& pages = PosPages::installed();
      if (pages.quotation) pages.quotation(context, saved->uid);
      else Pages::open(context, PageId::quotations);
      return;
    }
    self->showSaved();
  });
}

bool CheckoutScreen::refusedAtCustomer() {
  // Part paid or on udhaar with no saved customer is the customer card's to mend: the words
  // stand under its Choose, which comes into view with the keys.
  if (_bill->quote()) return false;
  try {
    billPaid(*_bill);
  } catch (const BillProblem& problem) {
    auto* card = _form->findChild<BillCustomerCard*>();
    if (problem.part() != BillProblem::Part::customer || !card || !card->isVisible()) return false;
    card->refuse(problem.message());
    FieldBox::revealFirstError(this);
    return true;
  } catch (...) {
  }
  return false;
}

void CheckoutScreen::close() {
  if (_busy || _finished) return;
  _finished = true;
  emit closed(_sale.has_value() || _savedQuote);
  if (Navigator* nav = Navigator::of(this); nav && nav->indexOf(this) >= 0 && nav->currentWidget() == this) {
    nav->pop();
    return;
  }
  if (isWindow()) QWidget::close();
}

void CheckoutScreen::showSaved() {
  // Made where they show, so each is styled once. Shown in the window's next turn: made and
  // shown in one, they held the window as long as both. The page stays busy until then, so it
  // is not left halfway.
  QPointer<SaleReceiptView> receipt = new SaleReceiptView(_sale.value_or(Row()), _number, _bodies);
  _bodies->addWidget(receipt);
  QPointer<SaleDoneBar> done = new SaleDoneBar([this] { close(); }, _bars);
  _bars->addWidget(done);
  _busy = true;
  QTimer::singleShot(0, this, [this, receipt, done] {
    _busy = false;
    if (!receipt || !done) return;
    _receipt = receipt;
    _done = done;
    _bodies->setCurrentWidget(_receipt);
    _bars->setCurrentWidget(_done);
    retranslate();
    refresh();
  });
}

void CheckoutScreen::refresh() {
  if (_sale) {
    _back->setEnabled(!_busy);
    return;
  }
  const bool empty = !_bill || _bill->isEmpty();
  const bool quote = _bill && _bill->quote();
  _title->setText(quote ? ::tr("Quotation: {label}", {{"label", _bill ? _bill->label() : QString()}})
                        : ::tr("Checkout: {label}", {{"label", _bill ? _bill->label() : QString()}}));
  _back->setEnabled(!_busy);
  _editing->setCurrentWidget(empty ? static_cast<QWidget*>(_empty) : _filled);
  _bars->setVisible(!empty);
  if (empty) return;
  _count->setText(itemsTr(int(_bill->lines().size())));
  const std::optional<double> total = _bill->knownTotal(Session::instance().taxPercent());
  _total->setText(total ? billMoney(*total) : QStringLiteral("-"));
  _save->setQuote(quote);
  _save->setBusy(_busy);
  setErrorBox();
}

void CheckoutScreen::setErrorBox() {
  const QString shown = _errorBox ? _errorBox->property("text").toString() : QString();
  if (shown == _error && bool(_errorBox) == !_error.isEmpty()) return;
  if (_errorBox) {
    _errorBox->hide();
    _errorBox->deleteLater();
    _errorBox = nullptr;
  }
  if (_error.isEmpty()) return;
  _errorBox = new ErrorBox(_error);
  _errorBox->setObjectName(S("checkoutError"));
  _errorBox->setProperty("text", _error);
  _errorHolder->addWidget(_errorBox);
}

void CheckoutScreen::showError() {
  // The box stands at the top of the form, the Save button at the bottom: the eye goes up to it.
  QPointer<CheckoutScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->_errorBox) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    self->_scroll->ensureWidgetVisible(self->_errorBox, 0, AppTheme::spaceM);
  });
}

void CheckoutScreen::retranslate() {
  const bool saved = _sale.has_value();
  _back->setIcon(AppIcons::icon(saved ? S("close") : S("back"), AppTheme::color(AppTheme::ink),
                                AppTheme::color(AppTheme::hint), 22));
  _back->setToolTip(saved ? ::tr("Close") : ::tr("Back to items"));
  _addItems->setText(::tr("Add items"));
  _addMore->setText(::tr("Add more"));
  _summary->setText(::tr("Summary"));
  _totalCaption->setText(::tr("Total"));
  if (saved) _title->setText(::tr("Sale saved"));
  else refresh();
}

bool CheckoutScreen::event(QEvent* e) {
  // Going back is this page's own: the keys must not reach the frame around it.
  if (e->type() == QEvent::ShortcutOverride && isBackKey(static_cast<QKeyEvent*>(e))) {
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

void CheckoutScreen::keyPressEvent(QKeyEvent* e) {
  if (isBackKey(e)) {
    // While a save runs the page stays.
    close();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CheckoutScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  _watch->check();
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
  refresh();
}

void CheckoutScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// --- the hooks ---------------------------------------------------------------------------------------

QFuture<bool> openCheckout(QWidget* context, std::shared_ptr<CartModel> bill) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  auto settle = [promise](bool saved) {
    if (promise->future().isFinished()) return;
    promise->addResult(saved);
    promise->finish();
  };
  auto* page = new CheckoutScreen(std::move(bill));
  QObject::connect(page, &CheckoutScreen::closed, page, settle);
  QObject::connect(page, &QObject::destroyed, [settle] { settle(false); });
  if (Navigator* nav = Navigator::of(context)) {
    nav->push(page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setParent(context ? context->window() : nullptr, Qt::Window);
    page->show();
  }
  return answer;
}

void CheckoutScreen::install() {
  BillCards& cards = BillCards::installed();
  cards.customer = [](CartModel* bill, bool, QWidget* parent) -> QWidget* { return new BillCustomerCard(bill, parent); };
  cards.discount = [](CartModel* bill, bool compact, QWidget* parent) -> QWidget* {
    return new BillDiscountCard(bill, compact, parent);
  };
  cards.payment = [](CartModel* bill, bool compact, QWidget* parent) -> QWidget* {
    return new BillPaymentCard(bill, compact, parent);
  };
  cards.note = [](CartModel* bill, bool, QWidget* parent) -> QWidget* { return new BillNoteField(bill, parent); };
  cards.pickCustomer = [](QWidget* context) { return pickSaleCustomer(context); };
  PosPages::installed().checkout = [](QWidget* context, std::shared_ptr<CartModel> bill) {
    return openCheckout(context, std::move(bill));
  };
  // A saved sale takes its customer's udhaar with the counter's payment sheet.
  SaleDetailScreen::receivePayment() = [](QWidget* context, const Row& customer) {
    return receivePayment(context, customer);
  };
}
