#include "screens/compose/areas.h"

#include "screens/selling/checkout_screen.h"
#include "screens/shared/scanner_page.h"

void Areas::install() {
  // The camera's scanner behind every scan button, and the counter's bill cards and checkout.
  Scanner::install();
  CheckoutScreen::install();
}
