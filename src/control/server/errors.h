// The fixed code and message pairs of failed control requests, the error
// reply that carries one, and the mapping of an action's failure text.
//
// No text of a lower layer reaches a client: every failure is one of the
// pairs below (the action failure mapping keeps a handful of known codes),
// for a request the caller must change followed by what was wrong.
#ifndef TOVU_CONTROL_SERVER_ERRORS_H_
#define TOVU_CONTROL_SERVER_ERRORS_H_

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "control/protocol.h"

namespace tovu::control::server {

// A refusal as it is answered: a pair's code and its message, which for a
// request the caller must change goes on with what was wrong ("Invalid
// action parameters: kind: ..."), never with a text of a lower layer.
struct Refusal {
  std::string code;
  std::string message;

  Refusal(ControlError pair) : code(pair.code), message(pair.message) {}  // implicit: a pair is a refusal
  // The pair's message, ": " and `detail`.
  Refusal(ControlError pair, std::string_view detail);
  Refusal(std::string_view code_text, std::string message_text) : code(code_text), message(std::move(message_text)) {}
  bool operator==(const Refusal&) const = default;
};

// `co_return refuse(errors::kRunId);` in a request's steps.
inline std::unexpected<Refusal> refuse(Refusal refusal) { return std::unexpected<Refusal>(std::move(refusal)); }
inline std::unexpected<Refusal> refuse(ControlError pair) { return std::unexpected<Refusal>(pair); }
inline std::unexpected<Refusal> refuse(ControlError pair, std::string_view detail) {
  return std::unexpected<Refusal>(std::in_place, pair, detail);
}

// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}.
json::Value error(json::Value id, std::string_view code, std::string_view message);
inline json::Value error(json::Value id, const Refusal& refusal) {
  return error(std::move(id), refusal.code, refusal.message);
}

namespace errors {

// Connections.
inline constexpr ControlError kLocalCredentials{"unauthenticated", "Local credentials required"};
inline constexpr ControlError kBusy{"too_many_connections",
                                    "Service is busy: all 16 control connections are in use; try again shortly"};
inline constexpr ControlError kCapacity{"too_many_requests", "Control request capacity reached"};
inline constexpr ControlError kDeadline{
    "outcome_unknown", "Request exceeded its deadline; inspect operation state before retrying"};
inline constexpr ControlError kTooLarge{"response_too_large",
                                        "Requested content exceeds the response limit"};
inline constexpr ControlError kTransferLocked{"history_locked",
                                              "Authorization changed during content transfer"};

// Agent requests.
inline constexpr ControlError kAgentParams{"invalid_params", "Invalid agent request"};
inline constexpr ControlError kAgentUnavailable{"unavailable", "Agent service unavailable"};
inline constexpr ControlError kAgentNotLive{"unauthenticated", "Live control connection required"};
inline constexpr ControlError kAgentDelivery{"delivery_failed",
                                             "Invalid, expired or conflicting agent notification"};
inline constexpr ControlError kAgentLocked{"history_locked", "Unlock TOVU to manage agent preferences"};
// A notification the store could not take for its own fault (a full or
// read-only disk), not the notification's.
inline constexpr ControlError kAgentNotStored{"storage_unavailable",
                                              "TOVU could not store the item; try again later"};

// Request handling.
inline constexpr ControlError kStopping{"service_stopping", "Service is stopping"};
inline constexpr ControlError kRevisionRequired{
    "revision_required", "Read settings and supply expected_revision before saving"};
inline constexpr ControlError kUnknownMethod{"method_not_found", "Unknown control method"};
inline constexpr ControlError kConnectionRequired{"unauthenticated", "Connection required"};
inline constexpr ControlError kApplicationSession{"unauthenticated", "Application session required"};
inline constexpr ControlError kSessionRequired{"unauthenticated", "Session required"};
inline constexpr ControlError kSubscribeFirst{"invalid_request", "Subscribe before receiving events"};
inline constexpr ControlError kStreamClosed{"unavailable", "Event stream closed"};
inline constexpr ControlError kHeartbeatParams{"invalid_params", "Invalid GUI heartbeat"};
inline constexpr ControlError kPreviewParams{"invalid_params", "Invalid preview request"};
inline constexpr ControlError kMessageQueryParams{"invalid_params", "Invalid message query"};
inline constexpr ControlError kOperationQueryParams{"invalid_params", "Invalid operation query"};
inline constexpr ControlError kMessageId{"invalid_params", "Message ID required"};
inline constexpr ControlError kContentRevision{"invalid_params", "Content revision required"};
inline constexpr ControlError kRunId{"invalid_params", "Run ID required"};
inline constexpr ControlError kOperationId{"invalid_params", "Operation ID required"};
inline constexpr ControlError kPreviewSession{"invalid_params", "Preview session required"};
inline constexpr ControlError kLockedBefore{"history_locked", "Unlock history on this connection"};
inline constexpr ControlError kLockedAfterQuery{"history_locked", "Authorization changed during query"};
inline constexpr ControlError kLockedAfterOperation{"history_locked",
                                                    "Authorization changed during operation"};
inline constexpr ControlError kPreviewOwnerLocked{"history_locked", "Preview owner is locked"};
inline constexpr ControlError kWorkspace{"query_failed", "Workspace state unavailable"};
inline constexpr ControlError kMessageQuery{"query_failed", "Message query failed"};
inline constexpr ControlError kMessageContent{"query_failed", "Message content unavailable"};
inline constexpr ControlError kExecutionRecord{"query_failed", "Execution record unavailable"};
inline constexpr ControlError kOperationQuery{"query_failed", "Operation query unavailable"};
inline constexpr ControlError kContentChanged{"content_changed",
                                              "Content changed; reopen the record before continuing"};
inline constexpr ControlError kServiceHealth{"storage_unavailable", "Service health unavailable"};
inline constexpr ControlError kCredentialMetadata{"storage_unavailable", "Credential metadata unavailable"};
inline constexpr ControlError kCredentialStatus{"storage_unavailable", "Credential status unavailable"};
inline constexpr ControlError kSourceQuery{"storage_unavailable", "Source query failed"};
inline constexpr ControlError kMailDrafts{"storage_unavailable", "Mail drafts unavailable"};
inline constexpr ControlError kRuleQuery{"storage_unavailable", "Rule query failed"};
inline constexpr ControlError kSettingsQuery{"storage_unavailable", "Settings query failed"};
inline constexpr ControlError kOperationStorage{"storage_unavailable", "Operation query failed"};
// A write the store refused for its own fault (a full or read-only disk),
// whichever step met it; its message goes on with the fault's word.
inline constexpr ControlError kStoreFault{"storage_unavailable", "TOVU could not store the change"};
inline constexpr ControlError kPersistIntent{"storage_unavailable", "Could not persist operation intent"};
inline constexpr ControlError kClaimFailed{"storage_unavailable", "Operation claim failed"};
inline constexpr ControlError kLinkTarget{"storage_unavailable", "Could not link operation target"};
inline constexpr ControlError kLinkPlayback{"storage_unavailable", "Could not link active playback"};
inline constexpr ControlError kRefreshTargets{"storage_unavailable", "Could not resolve refresh targets"};
inline constexpr ControlError kLinkRefresh{"storage_unavailable", "Could not link refresh target"};
inline constexpr ControlError kLinkRecovery{"storage_unavailable", "Could not link mail recovery event"};
inline constexpr ControlError kCancellationState{"storage_unavailable", "Cancellation state unavailable"};
inline constexpr ControlError kOperationUnavailable{"storage_unavailable", "Operation unavailable"};
inline constexpr ControlError kOperationResources{"storage_unavailable", "Operation resources unavailable"};
inline constexpr ControlError kConfigurationRevision{"storage_unavailable",
                                                     "Configuration revision unavailable"};
inline constexpr ControlError kRecordConflict{"storage_unavailable", "Could not record configuration conflict"};
inline constexpr ControlError kConfigurationConflict{"configuration_conflict",
                                                     "Configuration changed; reload before saving"};
inline constexpr ControlError kKeyRequired{"request_key_required", "Stable request key required for this action"};
inline constexpr ControlError kKeyConflict{"request_key_conflict",
                                           "Request key was already used with different parameters"};
inline constexpr ControlError kInProgress{"operation_in_progress", "Operation was claimed by another connection"};
inline constexpr ControlError kStoppedOnRequest{
    "outcome_unknown",
    "Execution stopped on request; effects may already have occurred. Inspect linked resources before "
    "retrying"};
inline constexpr ControlError kResultNotRecorded{
    "outcome_unknown", "Operation result could not be recorded; do not repeat with a new key"};
inline constexpr ControlError kSerialization{"protocol_error", "Response serialization failed"};
inline constexpr ControlError kGuiUnavailable{"gui_unavailable", "GUI client unavailable or user session inactive"};
inline constexpr ControlError kPreviewNotAllowed{
    "preview_unavailable", "Preview requires a visible GUI lease and an available device"};
inline constexpr ControlError kPreviewLease{"preview_unavailable",
                                            "Preview lease expired or belongs to another connection"};
inline constexpr ControlError kPreviewStartup{"preview_unavailable", "GUI lease expired during camera startup"};
inline constexpr ControlError kPreviewNoLease{"preview_unavailable", "Preview startup did not create a lease"};
inline constexpr ControlError kPreviewAuthority{
    "preview_unavailable", "Preview authority expired, changed or belongs to another connection"};
inline constexpr ControlError kPreviewCapture{"preview_unavailable", "Preview capture failed"};
inline constexpr ControlError kPreviewDeadline{"preview_unavailable", "Preview capture exceeded its deadline"};
inline constexpr ControlError kPreviewTooLarge{"preview_unavailable", "Preview frame exceeds its transport limit"};
inline constexpr ControlError kSessionInactive{"preview_unavailable", "User session is inactive"};
inline constexpr ControlError kSessionLocked{"preview_unavailable", "User session is locked"};

// The pair of a failed message content read: "content_changed" when the
// text begins with "CONTENT_CHANGED", else "Message content unavailable".
ControlError message_content(std::string_view failure);

// The refusal of action `action` failing with `failure`: a refusal of the
// request's parameters (dispatch::kInvalidParams) as invalid_params with
// what it says, else one of the pairs.
Refusal action_failure(std::string_view action, std::string_view failure);

}  // namespace errors
}  // namespace tovu::control::server

#endif  // TOVU_CONTROL_SERVER_ERRORS_H_
