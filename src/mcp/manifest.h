// The answer of `tools/list`: the six tools of the MCP server with their
// descriptions and input schemas, cut down to those `allowed` grants for
// the permission answer; the writing tools take an `idempotency_key`.
#ifndef TOVU_MCP_MANIFEST_H_
#define TOVU_MCP_MANIFEST_H_

#include "base/json/value.h"

namespace tovu::mcp {

// {"tools": [...]}, tovu_speak always first.
json::Value tools_manifest(const json::Value& permissions);

}  // namespace tovu::mcp

#endif  // TOVU_MCP_MANIFEST_H_
