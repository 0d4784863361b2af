// Fixtures are header-only for now; this unit keeps the support library non-empty.
#include "support/temp_db.h"
