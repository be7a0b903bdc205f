// Run before each WebAssembly program under Node: its wasm read from beside the script and
// handed over, since the loader would otherwise fetch it by a path, which Node's fetch takes for
// a URL it cannot parse.
if (typeof process == "object" && typeof require == "function" && !Module["wasmBinary"]) {
  Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
}
