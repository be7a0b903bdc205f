// Run before each WebAssembly program under Node: its wasm read from beside the script and
// compiled at once, since the loader would otherwise fetch it by a path, which Node's fetch
// takes for a URL it cannot parse, and compile it on other threads while this one waits in the
// event loop. The instance is made a microtask later, once the rest of the script (the
// corrections to the file calls among it) has run.
if (typeof process == "object" && typeof require == "function" && !Module["wasmBinary"]) {
  Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
  Module["instantiateWasm"] = function (imports, receiveInstance) {
    var module = new WebAssembly.Module(Module["wasmBinary"]);
    Promise.resolve().then(function () {
      receiveInstance(new WebAssembly.Instance(module, imports), module);
    });
    return {};
  };
}
