// Keeps the header-only fixtures compiled with the support library.
#include "support/temp_db.h"
