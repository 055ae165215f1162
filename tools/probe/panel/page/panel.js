// The panel's page: the apparatus as the probe's library answers it, read
// through the panel's own addresses (relative, so each carries the token of the
// address this page was opened at).
"use strict";

const PLOT_SPAN_MS = 60 * 1000;
const POLL_INTERVAL_MS = 200;
// The readings kept for the download: this many minutes at the most readings
// a second the probe gives (fewer readings a second keep a longer time).
const HELD_MINUTES = 10;
const MS_PER_MINUTE = 60 * 1000;
const DOWNLOAD_LINK_LIFETIME_MS = 60 * 1000;
const TIME_AXIS_LABEL = "local time (HH:MM:SS)";
const INT32_LOWEST = -2147483648n;
const INT32_HIGHEST = 2147483647n;
const DOUBLE_FORM = /^(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|nan(?:\([0-9A-Za-z_]*\))?|inf(?:inity)?)$/i;
const WHOLE_FORM = /^\d+$/;
const TRAY_CHANNEL = 0;
// A channel without a name, as the probe's own lines show it.
const UNNAMED = "(no name)";

// Kept where the page's tests (and a curious user's console) can look.
window.panelPlots = {};

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// The sign rules of the probe's command line: one "+" or "-" before the rest.
function unsigned(text) {
  const sign = text.startsWith("-") ? "-" : "";
  const rest = text.startsWith("+") || text.startsWith("-") ? text.slice(1) : text;
  return { sign, rest };
}

// Returns null when `text` is an int32, else why not.
function int32Refusal(text) {
  const { sign, rest } = unsigned(text);
  if (!WHOLE_FORM.test(rest)) return "not a whole number; accepted: a whole number from -2147483648 to 2147483647";
  const value = BigInt(sign + rest);
  if (value < INT32_LOWEST || value > INT32_HIGHEST) {
    return "out of range; accepted: a whole number from -2147483648 to 2147483647";
  }
  return null;
}

// Returns null when `text` is a double the library can take, else why not.
function doubleRefusal(text) {
  const accepted = "accepted: a decimal number such as 2.5, -0 or 1e308, nan, inf, -inf or Infinity";
  const { rest } = unsigned(text);
  if (!DOUBLE_FORM.test(rest)) return "not a number; " + accepted;
  if (/^[\d.]/.test(rest)) {
    const value = Number.parseFloat(rest);
    const mantissa = rest.split(/[eE]/)[0];
    if (!Number.isFinite(value) || (value === 0 && /[1-9]/.test(mantissa))) {
      return "out of the range of a double; " + accepted;
    }
  }
  return null;
}

function trayEffect(kind, value) {
  if (kind === "binary-out") return Number(value) === 1 ? "opens the CD tray" : "closes the CD tray";
  const { sign, rest } = unsigned(value);
  const lower = rest.toLowerCase();
  const magnitude = lower.startsWith("inf") ? Infinity : lower.startsWith("nan") ? NaN : Number.parseFloat(rest);
  return (sign === "-" ? -magnitude : magnitude) > 0.9 ? "opens the CD tray" : "closes the CD tray";
}

function describeAnswer(answer) {
  const result = answer.result === null ? "null" : String(answer.result);
  return answer.function + "(" + answer.channel + ", " + answer.value + ") returned " + result;
}

async function sendWrite(kind, channel, value) {
  const response = await fetch("api/write", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ kind, channel, value }),
  });
  if (!response.ok) throw new Error((await response.text()).trim() || "HTTP " + response.status);
  return response.json();
}

// One output row: fields checked here first; nothing is sent while a field is
// refused. Channel 0 of either kind drives the CD tray: the first press says
// what the write will do, a second press (on "Confirm") does it.
function outputRow(kind, channel, name) {
  const row = element("tr");
  row.dataset.kind = kind;
  const channelCell = element("td");
  const channelField = element("input");
  channelField.className = "channel";
  if (channel === null) {
    channelField.placeholder = "any channel";
    channelCell.append(channelField);
  } else {
    channelField.type = "hidden";
    channelField.value = String(channel);
    channelCell.append(String(channel), channelField);
    row.dataset.channel = String(channel);
  }
  const refusal = element("span", "refusal");
  const valueField = element("input", "value");
  valueField.value = kind === "binary-out" ? "0" : "0.0";
  const button = element("button", "write", "Write");
  const answer = element("span", "answer");
  const nameCell = element("td", "name", channel === null ? "(another channel)" : name || UNNAMED);
  if (channel === TRAY_CHANNEL) {
    nameCell.append(element("span", "tray", kind === "binary-out"
      ? "drives the CD tray: 1 opens it, any other value closes it"
      : "drives the CD tray: above 0.9 opens it, anything else closes it"));
  }
  const valueCell = element("td");
  valueCell.append(valueField, refusal);
  const buttonCell = element("td");
  buttonCell.append(button);
  row.append(channelCell, nameCell, valueCell, buttonCell, element("td"));
  row.lastChild.append(answer);

  let confirming = false;
  const reset = () => { confirming = false; button.textContent = "Write"; };
  valueField.addEventListener("input", reset);
  channelField.addEventListener("input", reset);
  button.addEventListener("click", async () => {
    // A refusal below replaces the answer of an earlier write.
    refusal.textContent = "";
    answer.textContent = "";
    const channelText = channelField.value;
    const valueText = valueField.value;
    const channelProblem = int32Refusal(channelText);
    if (channelProblem) {
      refusal.textContent = "channel '" + channelText + "': " + channelProblem;
      return;
    }
    const valueProblem = kind === "binary-out" ? int32Refusal(valueText) : doubleRefusal(valueText);
    if (valueProblem) {
      refusal.textContent = "value '" + valueText + "': " + valueProblem;
      return;
    }
    if (BigInt(channelText) === BigInt(TRAY_CHANNEL) && !confirming) {
      confirming = true;
      answer.textContent = "This write " + trayEffect(kind, valueText) + ". Press Confirm to send it.";
      button.textContent = "Confirm";
      return;
    }
    reset();
    answer.textContent = "…";
    try {
      answer.textContent = describeAnswer(await sendWrite(kind, channelText, valueText));
    } catch (error) {
      answer.textContent = "";
      refusal.textContent = error.message;
    }
  });
  return row;
}

function twoDigits(number) {
  return String(number).padStart(2, "0");
}

// 13:45:10 in the local clock.
function clockText(date) {
  return twoDigits(date.getHours()) + ":" + twoDigits(date.getMinutes()) + ":" + twoDigits(date.getSeconds());
}

// 13:45:10.250, under the pointer.
function clockTextWithMilliseconds(date) {
  return clockText(date) + "." + String(date.getMilliseconds()).padStart(3, "0");
}

// The last minute up to `time`, across the plot.
function plotWindow(time) {
  return [time.getTime() - PLOT_SPAN_MS, time.getTime()];
}

function analogRow(channel, name) {
  const row = element("div", "analog-row");
  row.dataset.channel = String(channel);
  const label = element("div", "analog-label", channel + " " + (name || UNNAMED));
  const value = element("div", "analog-value", "…");
  value.id = "analog-in-" + channel;
  const plot = element("div", "plot");
  row.append(label, value, plot);
  document.getElementById("analog-in-rows").append(row);
  const points = [];
  const now = new Date();
  const chart = new Dygraph(plot, [[now, null]], {
    labels: ["time", "value"],
    drawPoints: true,
    pointSize: 2,
    legend: "follow",
    maxNumberWidth: 12,
    xlabel: TIME_AXIS_LABEL,
    xLabelHeight: 14,
    dateWindow: plotWindow(now),
    // The legend under the pointer gives the value exactly, as beside the plot.
    axes: {
      x: {
        axisLabelWidth: 70,
        axisLabelFormatter: (date) => clockText(date),
        valueFormatter: (milliseconds) => clockTextWithMilliseconds(new Date(milliseconds)),
      },
      y: { axisLabelWidth: 90, valueFormatter: (value) => String(value) },
    },
  });
  window.panelPlots[channel] = chart;
  return { value, points, chart };
}

function lamp(channel, name) {
  const node = element("div", "lamp");
  node.id = "binary-in-" + channel;
  node.append(element("span", "bulb"), element("span", "label", channel + " " + (name || UNNAMED)),
    element("span", "state", "…"));
  document.getElementById("binary-in-rows").append(node);
  return node;
}

async function start() {
  const status = document.getElementById("status");
  const apparatus = await (await fetch("api/apparatus")).json();
  document.getElementById("title").textContent = apparatus.title;
  document.getElementById("detail").textContent = apparatus.detail;
  document.getElementById("library").textContent = apparatus.library;
  document.title = apparatus.title + " — redivu-probe panel";
  const analog = apparatus["analog-in"].map((row) => analogRow(row.channel, row.name));
  const lamps = apparatus["binary-in"].map((row) => lamp(row.channel, row.name));
  for (const kind of ["analog-out", "binary-out"]) {
    const rows = apparatus[kind];
    const body = document.getElementById(kind + "-rows");
    for (const row of rows) body.append(outputRow(kind, row.channel, row.name));
    body.append(outputRow(kind, null, ""));
  }

  // Every reading the page holds, for the download: the analog inputs' values,
  // then the binary inputs', in the order of `channels`.
  const channels = apparatus["analog-in"].map((row) => ({ kind: "analog-in", channel: row.channel, name: row.name }))
    .concat(apparatus["binary-in"].map((row) => ({ kind: "binary-in", channel: row.channel, name: row.name })));
  const held = new HeldReadings(HELD_MINUTES * MS_PER_MINUTE / apparatus.reading_interval_ms);
  const heldNote = document.getElementById("held");
  const showHeld = () => {
    heldNote.textContent = held.rows.length + " readings held, at most " + held.bound + " (" + HELD_MINUTES +
      " minutes at the probe's " + 1000 / apparatus.reading_interval_ms + " readings a second; the oldest go first)";
  };
  showHeld();

  let paused = false;
  const pauseButton = document.getElementById("pause");
  const redraw = () => {
    for (const shown of analog) {
      const last = shown.points[shown.points.length - 1];
      if (last) shown.chart.updateOptions({ file: shown.points.slice(), dateWindow: plotWindow(last[0]) });
    }
  };
  pauseButton.addEventListener("click", () => {
    paused = !paused;
    pauseButton.textContent = paused ? "Resume plots" : "Pause plots";
    pauseButton.setAttribute("aria-pressed", String(paused));
    document.getElementById("paused").textContent = paused
      ? "Plots paused; the readings go on (the values, the lamps and the download)." : "";
    if (!paused) redraw();
  });
  document.getElementById("download").addEventListener("click", () => {
    const text = recordingCsv(channels, held.rows);
    const link = element("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/csv; charset=utf-8" }));
    link.download = "redivu-panel-" + new Date().toISOString().replaceAll(":", "-") + ".csv";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), DOWNLOAD_LINK_LIFETIME_MS);
  });

  const poll = async () => {
    try {
      const reading = await (await fetch("api/inputs")).json();
      const time = new Date(reading.time_ms);
      // The probe answers the same reading again within its shortest interval.
      const isNew = held.add({ timeMs: reading.time_ms, monotonicUs: reading.monotonic_us,
        values: reading.values["analog-in"].concat(reading.values["binary-in"]) });
      if (isNew) showHeld();
      reading.values["analog-in"].forEach((value, index) => {
        const shown = analog[index];
        shown.value.textContent = String(value);
        if (isNew) shown.points.push([time, typeof value === "number" ? value : Number(value)]);
        while (shown.points.length > 0 && time - shown.points[0][0] > PLOT_SPAN_MS) shown.points.shift();
      });
      if (!paused) redraw();
      reading.values["binary-in"].forEach((value, index) => {
        lamps[index].classList.toggle("on", value !== 0);
        lamps[index].querySelector(".state").textContent = String(value);
      });
      status.textContent = "Live: read at " + clockText(time);
      status.className = "";
    } catch (error) {
      status.textContent = "Connection lost (is the probe still running?): " + error.message;
      status.className = "lost";
    }
    setTimeout(poll, POLL_INTERVAL_MS);
  };
  poll();
}

start().catch((error) => {
  const status = document.getElementById("status");
  status.textContent = "The panel could not start: " + error.message;
  status.className = "lost";
});
