/*
 * Holds the support page's quick answers as one fixed table, built on the first call and handed
 * out by reference. Each entry carries its question and answer in English and in Roman Urdu side
 * by side, and nothing here looks at the language in force: the reader of the list picks the
 * fields. The answers quote the names of screens and buttons in both languages, so renaming one of
 * those in the program means changing both answers here too. Facts such as the paper width or the
 * length of the code also stand in both texts and must be kept equal.
 */
#include "core/help_topics.h"

// Entries are filled by position: English question, Roman Urdu question, English answer, Roman
// Urdu answer. All four are strings, so two in the wrong order still compile and show up only on
// the page. Neighbouring literals join into one text with nothing between them, so each piece
// needs its own space at the break, and a comma lost between two fields merges them and leaves the
// last field empty. The order of the entries is the order on the page, so a new topic goes where
// it should be read.
const QList<HelpTopic>& helpTopics() {
  static const QList<HelpTopic> topics = {
      {"How do I make a sale?", "Sale kaise karein?",
       "Tap New Sale, search or scan the medicine and set the quantity. Pick a customer if needed, add a discount, "
       "choose Paid in full, Partial or Udhaar, then tap Save sale. Print the receipt, or tap Share to save it as a PDF "
       "to send on WhatsApp.",
       "Nayi Sale dabayein, dawai talash ya scan karein aur miqdar likhein. Zaroorat ho to gahak chunein, discount "
       "lagayein, Poora ada, Kuch ada ya Udhaar chunein, phir Sale save karein dabayein. Raseed ke liye Print "
       "karein dabayein, ya Share karein dabayein: woh PDF ban kar save hoti hai jise WhatsApp par bhej sakte hain."},
      {"How do I receive udhaar?", "Udhaar ki wasooli kaise karein?",
       "Open Udhaar & payments and choose the customer. Tap Receive payment, enter the amount and choose where it was "
       "received (Cash in Hand, Bank and Wallets or another money account), then tap Save payment. The balance goes "
       "down at once and the payment shows in the customer's ledger.",
       "Udhaar aur wasooli kholein aur gahak chunein. Payment wasool karein dabayein, raqam likhein aur chunein ke "
       "paise kahan wasool hue (Haath mein cash, Bank aur wallets ya koi aur paison ka account), phir Payment save "
       "karein dabayein. Baqaya foran kam ho jata hai aur adaigi gahak ke ledger mein nazar aati hai."},
      {"How do I add stock or a new medicine?", "Stock ya nayi dawai kaise daalein?",
       "For a new medicine open Medicines and tap Add medicine: give the name, the packing (pack, strip, unit) and "
       "the prices, then save. To add stock open Purchases and tap Add stock: choose the supplier, add each medicine "
       "with its batch, expiry, quantity and cost, then tap Save stock.",
       "Nayi dawai ke liye Dawaiyan kholein aur Dawai shamil karein dabayein: naam, packing (pack, strip, unit) aur "
       "qeematein likh kar save karein. Stock daalne ke liye Khareedari kholein aur Stock shamil karein dabayein: "
       "supplier chunein, har dawai ka batch, expiry, miqdar aur cost likhein, phir Stock save karein dabayein."},
      {"How do I use the phone app with this shop?", "Is dukaan ke sath phone app kaise chalayein?",
       "Install the Calvora Android app and sign in with the same email. The phone and this computer share the "
       "records only when the shop's Working mode is Online, as chosen when the shop account was made (Settings "
       "shows it); in Offline mode each device keeps its own records.",
       "Calvora Android app install karein aur usi email se sign in karein. Phone aur yeh computer records tabhi "
       "share karte hain jab dukaan ka Kaam ka tareeqa Online ho, jo shop account banate waqt chuna gaya (Tarteebaat "
       "mein nazar aata hai); Offline mein har device apne records khud rakhta hai."},
      {"How do I set up my printer?", "Printer kaise set karein?",
       "Connect the printer to this computer and install its driver first. Then open a saved sale and tap Print: the "
       "receipt is made for 80 mm roll paper. In the print window pick the printer. For ordinary paper, tap the three "
       "dots beside Share and choose Print on A4. Set the receipt printer as the default printer so it is chosen "
       "first.",
       "Pehle printer ko is computer se jorein aur uska driver install karein. Phir save shuda sale kholein aur Print "
       "karein dabayein: raseed 80 mm roll ke kaghaz ke liye banti hai. Print window mein printer chunein. Aam kaghaz "
       "ke liye Share karein ke saath teen nuqte dabayein aur A4 par print karein chunein. Receipt printer ko default printer bana dein "
       "taake woh pehle chuna jaye."},
      {"How do I add a cashier or manager?", "Cashier ya manager kaise banayein?",
       "Owner only: Team > Add person. Give an email and a password, and choose Manager or Cashier. Then open Roles & "
       "permissions to tick what each role can open and do.",
       "Sirf malik: Team > Shakhs shamil karein. Email aur password dein, aur Manager ya Cashier chunein. Phir Roles & "
       "permissions mein tick karein ke har role kya khol aur kar sakta hai."},
      {"I forgot my password", "Password bhool gaya",
       "On the sign-in screen tap Forgot password? and enter your email: a 6-digit code is sent to it, with which you "
       "set a new password. Staff can also ask the shop owner to set a new one in Team.",
       "Sign-in screen par Password bhool gaye? dabayein aur apni email likhein: us par 6 hindson ka code aata hai jis se "
       "aap naya password rakhte hain. Staff malik se Team mein naya password bhi lagwa sakte hain."},
      {"How do I keep a copy of my data?", "Apne data ki copy kaise rakhein?",
       "Open Data & sync and tap Save backup file, then Open folder, and keep the file on a USB stick or in your "
       "email. Do it at least once a week. An online shop also keeps its records on the online service.",
       "Data aur sync kholein aur Backup file save karein dabayein, phir Folder kholein, aur file USB ya apni email "
       "mein sambhal lein. Hafte mein kam az kam ek dafa aisa karein. Online dukaan ke records online service par bhi mehfooz "
       "rehte hain."},
  };
  // The list is a function-local static, so the language makes its first construction happen once,
  // even when several threads call together, and later calls only return the same object. The
  // reference stays good while the program runs, so a caller may keep it or point at entries in
  // it. Being const, the list cannot be changed through it; new texts take effect only with a new
  // build.
  return topics;
}
