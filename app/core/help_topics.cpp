#include "core/help_topics.h"

const QList<HelpTopic>& helpTopics() {
  static const QList<HelpTopic> topics = {
      {"How do I make a sale?", "Sale kaise karein?",
       "Tap New Sale, search or scan the medicine and set the quantity. Pick a customer if needed, add a discount, "
       "choose Paid in full, Partial or Udhaar, then tap Save sale. Print the receipt or share it on WhatsApp.",
       "New Sale dabayein, dawai talash ya scan karein aur miqdar likhein. Zaroorat ho to gahak chunein, discount "
       "lagayein, Paid in full, Partial ya Udhaar chunein, phir Save sale dabayein. Raseed print karein ya WhatsApp "
       "par bhejein."},
      {"How do I receive udhaar?", "Udhaar ki wasooli kaise karein?",
       "Open Udhaar & payments and choose the customer. Tap Receive payment, enter the amount and the method (Cash, "
       "Bank, JazzCash, Easypaisa or Cheque), then tap Save payment. The balance goes down at once and the payment "
       "shows in the customer's ledger.",
       "Udhaar & payments kholein aur gahak chunein. Receive payment dabayein, raqam aur tareeqa (Cash, Bank, "
       "JazzCash, Easypaisa ya Cheque) likhein, phir Save payment dabayein. Baqaya foran kam ho jata hai aur adaigi "
       "gahak ke ledger mein nazar aati hai."},
      {"How do I add stock or a new medicine?", "Stock ya nayi dawai kaise daalein?",
       "For a new medicine open Medicines and tap New medicine: give the name, the packing (pack, strip, unit) and "
       "the prices, then save. To add stock open Purchases and tap Add stock: choose the supplier, add each medicine "
       "with its batch, expiry, quantity and cost, then tap Save stock.",
       "Nayi dawai ke liye Medicines kholein aur New medicine dabayein: naam, packing (pack, strip, unit) aur "
       "qeematein likh kar save karein. Stock daalne ke liye Purchases kholein aur Add stock dabayein: supplier "
       "chunein, har dawai ka batch, expiry, miqdar aur cost likhein, phir Save stock dabayein."},
      {"How do I use the phone app with this shop?", "Is dukaan ke sath phone app kaise chalayein?",
       "Install the Calvora Android app and sign in with the same email. The phone and this computer share the "
       "records only when the shop account has Online mode switched on; in offline mode each device keeps its own "
       "records. Ask the owner which mode the shop uses.",
       "Calvora Android app install karein aur usi email se sign in karein. Phone aur yeh computer records tabhi "
       "share karte hain jab shop account mein Online mode on ho; offline mode mein har device apne records khud "
       "rakhta hai. Malik se poochein ke dukaan kaunsa mode chalati hai."},
      {"How do I set up my printer?", "Printer kaise set karein?",
       "Connect the printer to this computer and install its driver first. Then open Settings > Printer, choose the "
       "paper size (58 mm, 80 mm, A5 or A4) and tap Test print. In the print window pick the printer, and turn off "
       "headers and margins if the receipt prints too small.",
       "Pehle printer ko is computer se jorein aur uska driver install karein. Phir Settings > Printer kholein, "
       "kaghaz ka size (58 mm, 80 mm, A5 ya A4) chunein aur Test print dabayein. Print window mein printer chunein, "
       "aur raseed chhoti chhape to headers aur margins band kar dein."},
      {"How do I add a cashier or manager?", "Cashier ya manager kaise banayein?",
       "Owner only: Team > Add person. Give an email and a password, and choose Manager or Cashier. Then open Roles & "
       "permissions to tick what each role can open and do.",
       "Sirf malik: Team > Add person. Email aur password dein, aur Manager ya Cashier chunein. Phir Roles & "
       "permissions mein tick karein ke har role kya khol aur kar sakta hai."},
      {"I forgot my password", "Password bhool gaya",
       "Staff: ask the shop owner to set a new one in Team. Owner: contact support on WhatsApp from your registered "
       "number.",
       "Staff: malik se Team mein naya password lagwayein. Malik: apne registered number se WhatsApp par support se "
       "rabta karein."},
      {"How do I keep a copy of my data?", "Apne data ki copy kaise rakhein?",
       "Open Data & sync and tap Export all data, or Save backup file, and keep the file on a USB stick or in your "
       "email. Do it at least once a week. An online shop also keeps its records on the online service.",
       "Data & sync kholein aur Export all data, ya Save backup file dabayein, aur file USB ya apni email mein "
       "sambhal lein. Hafte mein kam az kam ek dafa aisa karein. Online dukaan ke records online service par bhi "
       "mehfooz rehte hain."},
  };
  return topics;
}
