// A stand-in for the native side of the framework's web bridge, installed into
// the page before any of its scripts run. It speaks the same JSON messages as
// the real editor: relay updates, "__juce__invoke" calls answered through
// "__juce__complete", and events emitted by the backend.
//
// The function is serialised into the page, so it must not use anything from
// this module's scope.

/**
 * @param {{ parameters: object[], functions: string[], results: object, answer: boolean, presets?: object }} config
 *   results: canned result per native function name (default null);
 *   answer: false leaves every native call unanswered;
 *   presets: { list, current, values, unloadable, diskFull } makes the preset
 *     functions keep a store and answer {ok, message} as the editor does: list of
 *     {name, category, factory}, the current name, per preset name the relay values
 *     ({ id: value }) a load pushes, the names whose files are not states, and
 *     whether every save fails as on a full disk.
 *   values: optional start values by parameter ID (a combo's as its index), instead of the defaults;
 *   silent: optional parameter IDs whose relays never answer (no range, no choices, no value).
 */
export function installFakeNativeBridge(config) {
  const fake = {
    calls: [],       // { name, params } per native call, in order
    relayWrites: [], // { id, eventType, value } per message from a relay state
    results: Object.assign({}, config.results || {}),
    answer: config.answer !== false,
    pending: 0,      // answers and pushes queued but not yet delivered
  };
  const values = new Map();
  const byRelayId = new Map();

  const startValues = config.values || {};
  const silent = new Set(config.silent || []);
  for (const p of config.parameters) {
    const prefix = p.kind === "slider" ? "__juce__slider" : p.kind === "combo" ? "__juce__comboBox" : "__juce__toggle";
    byRelayId.set(prefix + p.id, p);
    const start = Object.prototype.hasOwnProperty.call(startValues, p.id) ? startValues[p.id]
                                                                           : p.kind === "combo" ? p.index : p.value;
    values.set(p.id, p.kind === "combo" ? (p.choices.length > 1 ? start / (p.choices.length - 1) : 0) : start);
  }

  const later = (fn) => {
    fake.pending += 1;
    setTimeout(() => {
      fake.pending -= 1;
      fn();
    }, 0);
  };
  const emit = (eventId, payload) => window.__JUCE__.backend.emitByBackend(eventId, JSON.stringify(payload));

  function properties(p, index) {
    if (p.kind === "slider")
      return { eventType: "propertiesChanged", start: p.start, end: p.end, skew: p.skew, name: p.id, label: p.label,
               numSteps: Math.round((p.end - p.start) / p.interval) + 1, interval: p.interval, parameterIndex: index };
    if (p.kind === "combo")
      return { eventType: "propertiesChanged", name: p.id, parameterIndex: index, choices: p.choices };
    return { eventType: "propertiesChanged", name: p.id, parameterIndex: index };
  }

  function onRelayMessage(relayId, payload) {
    const p = byRelayId.get(relayId);
    if (!p)
      return;
    fake.relayWrites.push({ id: p.id, eventType: payload.eventType, value: payload.value });
    if (silent.has(p.id))
      return;
    if (payload.eventType === "requestInitialUpdate") {
      later(() => {
        emit(relayId, properties(p, config.parameters.indexOf(p)));
        emit(relayId, { eventType: "valueChanged", value: values.get(p.id) });
      });
    } else if (payload.eventType === "valueChanged") {
      values.set(p.id, payload.value);
      later(() => emit(relayId, { eventType: "valueChanged", value: values.get(p.id) }));
    }
  }

  // A preset store that answers like the editor's preset manager.
  const store = config.presets
    ? { list: config.presets.list.map((p) => Object.assign({}, p)), current: config.presets.current || "Kick-Off",
        values: config.presets.values || {}, unloadable: config.presets.unloadable || [],
        diskFull: config.presets.diskFull === true }
    : null;
  const done = () => ({ ok: true, message: "" });
  const refused = (message) => ({ ok: false, message });
  const announceList = () => later(() => emit("presetListUpdated", { presets: store.list }));
  const presetFunctions = {
    getPresetList: () => store.list.map((p) => Object.assign({}, p)),
    getCurrentPreset: () => store.current,
    savePreset: ([name]) => {
      // like the editor: a name that cannot be a file in the presets folder is refused,
      // and so is one a built-in preset answers for
      if (/[/\\:]/.test(name) || name.startsWith(".") || name.startsWith("~"))
        return refused("Not saved: a preset name cannot hold / \\ : or start with . or ~.");
      const lower = name.toLowerCase();
      if (lower === "default setting" || store.list.some((p) => p.factory && p.name.toLowerCase() === lower))
        return refused(`Not saved: "${name}" is taken by a built-in preset. Choose another name.`);
      announceList();
      if (store.diskFull)
        return refused("Not saved: the file could not be written (is the disk full?).");
      if (!store.list.some((p) => p.name === name && !p.factory))
        store.list.push({ name, category: "User", factory: false });
      store.current = name;
      return done();
    },
    deletePreset: ([name]) => {
      const before = store.list.length;
      store.list = store.list.filter((p) => p.factory || p.name !== name);
      announceList();
      return store.list.length < before ? done() : refused(`"${name}" could not be deleted.`);
    },
    loadPreset: ([name]) => {
      if (name !== "Default Setting" && !store.list.some((p) => p.name === name))
        return refused(`"${name}" could not be loaded: its file is gone.`);
      if (store.unloadable.includes(name))
        return refused(`"${name}" could not be loaded: the file is not a SELMO preset.`);
      store.current = name;
      for (const [id, value] of Object.entries(store.values[name] || {})) {
        const p = config.parameters.find((q) => q.id === id);
        const prefix = p.kind === "slider" ? "__juce__slider" : p.kind === "combo" ? "__juce__comboBox" : "__juce__toggle";
        values.set(id, value);
        later(() => emit(prefix + id, { eventType: "valueChanged", value }));
      }
      return done();
    },
  };

  function onInvoke({ name, params, resultId }) {
    fake.calls.push({ name, params });
    if (!fake.answer)
      return;
    let result = Object.prototype.hasOwnProperty.call(fake.results, name) ? fake.results[name] : null;
    if (store && Object.prototype.hasOwnProperty.call(presetFunctions, name))
      result = presetFunctions[name](params);
    later(() => emit("__juce__complete", { promiseId: resultId, result }));
  }

  window.__JUCE__ = {
    initialisationData: {
      __juce__platform: ["linux"],
      __juce__functions: config.functions.slice(),
      __juce__registeredGlobalEventIds: [],
      __juce__sliders: config.parameters.filter((p) => p.kind === "slider").map((p) => p.id),
      __juce__toggles: config.parameters.filter((p) => p.kind === "toggle").map((p) => p.id),
      __juce__comboBoxes: config.parameters.filter((p) => p.kind === "combo").map((p) => p.id),
    },
    postMessage(text) {
      const { eventId, payload } = JSON.parse(text);
      if (eventId === "__juce__invoke")
        onInvoke(payload);
      else
        onRelayMessage(eventId, payload);
    },
  };

  fake.emit = emit;
  /** Sets a relay's value from the native side, as host automation would. */
  fake.setRelayValue = (kindPrefix, id, value) => {
    values.set(id, value);
    emit(kindPrefix + id, { eventType: "valueChanged", value });
  };
  /** Calls the page's update hook as the editor does when a check completes. */
  fake.pushUpdateStatus = (status) => {
    if (window.__DELKA_VERSION__)
      window.__DELKA_VERSION__(JSON.parse(JSON.stringify(status)));
  };

  /** The relay value the native side holds for a parameter. */
  fake.valueOf = (id) => values.get(id);
  fake.store = store;
  window.__fakeNative = fake;
}
