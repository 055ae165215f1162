// The panel's page: the apparatus as the probe's library answers it, read
// through the panel's own addresses (relative, so each carries the token of the
// address this page was opened at).
"use strict";

const PLOT_SPAN_MS = 60 * 1000;
const POLL_INTERVAL_MS = 200;
const INT32_LOWEST = -2147483648n;
const INT32_HIGHEST = 2147483647n;
const DOUBLE_FORM = /^(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|nan(?:\([0-9A-Za-z_]*\))?|inf(?:inity)?)$/i;
const WHOLE_FORM = /^\d+$/;
const TRAY_CHANNEL = 0;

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
  const nameCell = element("td", "name", channel === null ? "(another channel)" : name);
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

function analogRow(channel, name) {
  const row = element("div", "analog-row");
  row.dataset.channel = String(channel);
  const label = element("div", "analog-label", channel + " " + (name || "(no name)"));
  const value = element("div", "analog-value", "…");
  value.id = "analog-in-" + channel;
  const plot = element("div", "plot");
  row.append(label, value, plot);
  document.getElementById("analog-in-rows").append(row);
  const points = [];
  const chart = new Dygraph(plot, [[new Date(), null]], {
    labels: ["time", "value"],
    drawPoints: true,
    pointSize: 2,
    legend: "follow",
    maxNumberWidth: 12,
    // The legend under the pointer gives the value exactly, as beside the plot.
    axes: { x: { axisLabelWidth: 70 }, y: { axisLabelWidth: 90, valueFormatter: (value) => String(value) } },
  });
  window.panelPlots[channel] = chart;
  return { value, points, chart };
}

function lamp(channel, name) {
  const node = element("div", "lamp");
  node.id = "binary-in-" + channel;
  node.append(element("span", "bulb"), element("span", "label", channel + " " + (name || "(no name)")),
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
  const analog = apparatus.analog_inputs.map((row) => analogRow(row.channel, row.name));
  const lamps = apparatus.binary_inputs.map((row) => lamp(row.channel, row.name));
  for (const [kind, rows] of [["analog-out", apparatus.analog_outputs], ["binary-out", apparatus.binary_outputs]]) {
    const body = document.getElementById(kind + "-rows");
    for (const row of rows) body.append(outputRow(kind, row.channel, row.name));
    body.append(outputRow(kind, null, ""));
  }

  const poll = async () => {
    try {
      const reading = await (await fetch("api/inputs")).json();
      const time = new Date(reading.time_ms);
      reading.values.analog_inputs.forEach((value, index) => {
        const shown = analog[index];
        shown.value.textContent = String(value);
        if (shown.points.length === 0 || shown.points[shown.points.length - 1][0] < time) {
          shown.points.push([time, typeof value === "number" ? value : Number(value)]);
        }
        while (shown.points.length > 0 && time - shown.points[0][0] > PLOT_SPAN_MS) shown.points.shift();
        shown.chart.updateOptions({ file: shown.points });
      });
      reading.values.binary_inputs.forEach((value, index) => {
        lamps[index].classList.toggle("on", value !== 0);
        lamps[index].querySelector(".state").textContent = String(value);
      });
      status.textContent = "Live: read at " + time.toLocaleTimeString();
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
