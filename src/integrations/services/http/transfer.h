// One transfer of a provider HTTP client as an awaitable: starts it, waits
// for its end on the calling task, and, when the task is dropped
// (cancellation), aborts the transfer and waits until it is gone before
// the cancellation goes on.
#ifndef TOVU_INTEGRATIONS_SERVICES_HTTP_TRANSFER_H_
#define TOVU_INTEGRATIONS_SERVICES_HTTP_TRANSFER_H_

#include <boost/asio/awaitable.hpp>

#include "integrations/services/http/client.h"

namespace tovu::integrations::services::http {

boost::asio::awaitable<TransferEnd> run_transfer(const ClientHandle& client, TransferSpec spec);

}  // namespace tovu::integrations::services::http

#endif  // TOVU_INTEGRATIONS_SERVICES_HTTP_TRANSFER_H_
