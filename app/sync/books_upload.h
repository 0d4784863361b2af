#pragma once
#include <QFuture>

class RemoteApi;

// Sends the books kept on this device to the online books: the chart, matched account by
// account, then the vouchers not sent yet (an edited one to the online entry it made, never as
// a second entry), the removal of sent vouchers that were deleted here, and the removal of
// archived accounts of the user's own. Each account or voucher is marked sent right after its
// request succeeds, and only when it did not change meanwhile, so an upload that stops part way
// keeps what it sent and the rest waits for the next one. User-interface thread only.
class BooksUpload {
public:
  // Completes with the number of vouchers sent, or fails with the failed request's refusal.
  static QFuture<int> uploadTo(RemoteApi& client);
};
