#pragma once
#include <QByteArray>
#include <QFuture>
#include <QPageSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "core/values.h"

class QObject;
class QPagedPaintDevice;

// A sale or quotation as a document: laid out for an 80 mm roll or a full page as PDF, as a
// plain text for a chat message, and the three things people do with it (print, share, copy).
// It reads the detail map of GET "/sales/<uid>" or "/quotations/<uid>" leniently: a missing or
// malformed value never stops a receipt. The documents are always English; only the toasts of
// the actions are translated.
class Receipt {
public:
  // --- what the document shows (shared with the on-screen card) ------------------------
  // The map's shop block when it names the shop, else the signed-in shop's.
  static Row shop(const Row& map);
  static QString currency(const Row& map);
  static bool isQuote(const Row& map);
  static QString label(const Row& map);  // "Quotation" or "Invoice"
  static QString ref(const Row& map);    // S-00042, the invoice number, or "-"
  static QString date(const Row& map);   // "05 Mar 2024" or "-", in English as the documents are
  static QString time(const Row& map);   // "14:05" or empty
  // The named customer; empty for a walk-in.
  static QString customer(const Row& map);
  static QString customerPhone(const Row& map);
  static QString footer(const Row& map);
  static QVariantList items(const Row& map);
  static QString batchText(const Row& item);  // "Batch B1, Exp 05 Mar 2024", in English
  // "2 Strip x 40", "1 Box + 2 Strip, 120 Tablet x 5.50", "12 Bottle x 10" (Fmt::levelLine):
  // the count before " x " times the rate is the line's amount. The rate is a bare number, or
  // follows the currency when one is given. The printed documents keep the level words; the
  // on-screen receipt asks for them as a screen shows them.
  static QString qtyRate(const Row& item, const QString& currency = {}, bool shownNames = false);
  static double lineAmount(const Row& item);
  static QString methodLabel(const QVariant& method);
  // The paid label: "Paid", or "Paid (Cash)" when something was paid by a known method.
  static QString paidLabel(const Row& map);
  static bool showsDue(const Row& map);
  static bool showsBalance(const Row& map);
  static QString creditLine();
  static QString money(const Row& map, const QVariant& value);

  // --- documents -------------------------------------------------------------------------
  static constexpr double rollWidth = 226.77;  // points; the roll is as long as the document
  // "receipt-S-00042.pdf"; a document without its number yet adds the start of its uid
  // ("receipt-S-new-3f9a1c2b.pdf"), so no two documents share a file.
  static QString fileName(const Row& map);
  static QString text(const Row& map);
  // The PDF on the 80 mm roll (one page as tall as its content) or on A4 (further pages when
  // it runs over). Throws Receipt::Failure when the writer fails.
  static QByteArray pdf(const Row& map, bool a4 = false);
  // The PDF on pages of a fixed size.
  static QByteArray pdf(const Row& map, const QPageSize& page);
  // Paints the document on a device whose page is already chosen (a printer after its dialog):
  // narrow below 300 pt of paper width, wide from 300 pt; further pages when it runs over.
  static void paint(const Row& map, QPagedPaintDevice& device);

  // --- actions: each reports its outcome by toast while `context` exists ------------------
  // Opens the system print dialog starting at the roll (or A4); false when cancelled or failed.
  static bool printIt(QObject* context, const Row& map, bool a4 = false);
  // Saves the PDF in the receipts folder among the person's documents (the roll's and A4's files
  // apart, under the same name), hands it to the system's sharing and says in words where it
  // went, with its folder to open. The PDF is made and saved beside the window's thread; the
  // future gives whether it was shared once the outcome has been told.
  static QFuture<bool> share(QObject* context, const Row& map, bool a4 = false);
  static void copy(QObject* context, const Row& map);
  // The folder that shared receipts are saved in (created on demand); a4 and roll: the
  // folder of that paper's files.
  static QString folder();
  static QString folder(bool a4);

  // How the actions show a toast (installed by the screens); does nothing until installed.
  static std::function<void(QObject* context, const QString& text, bool error)> toast;
  // The same with one action (text already translated).
  static std::function<void(QObject* context, const QString& text, const QString& actionLabel,
                            std::function<void()> action)>
      actionToast;

  class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };
};
