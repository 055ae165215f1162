// The readings the page holds, as CSV in the form `redivu-probe record` writes
// (tools/probe/recording_rows.h): RFC 4180, UTF-8, CRLF line ends, one header
// row of time_utc, elapsed_s and each channel's "kind:N name"; the UTC time
// of each reading in ISO 8601 with milliseconds; the seconds since the first
// reading with six decimals; each value in the shortest text that reads back
// to the same double, written as the probe's C++ writes it (std::to_chars).
"use strict";

const CSV_LINE_END = "\r\n";
const CSV_QUOTED = /[,"\r\n]/;
const MICROSECONDS_PER_SECOND = 1000000;
const ELAPSED_DECIMALS = 6;
const EXPONENT_DIGITS = 2;

// In double quotes (its own quotes doubled) when it holds a comma, a quote,
// a carriage return or a line feed.
function csvField(text) {
  return CSV_QUOTED.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

// "analog-in:0 Tension"; "analog-in:7" for a channel without a name.
function channelHeading(kind, channel, name) {
  return kind + ":" + channel + (name ? " " + name : "");
}

// The shorter of the fixed and the scientific forms of the shortest digits
// that read back to `value` (the fixed one on a tie), as std::to_chars writes
// them: 7.4, 1e+05, 0.001, 1e-04, 9.600000000000001, -0, nan, inf. The probe
// sends NaN and the infinities as the texts "nan", "inf" and "-inf".
function shortestNumberText(value) {
  if (typeof value === "string") return value;
  if (Number.isNaN(value)) return "nan";
  if (!Number.isFinite(value)) return value < 0 ? "-inf" : "inf";
  if (value === 0) return Object.is(value, -0) ? "-0" : "0";
  const sign = value < 0 ? "-" : "";
  const magnitude = Math.abs(value);
  const [mantissa, exponentText] = magnitude.toExponential().split("e");
  const digits = mantissa.replace(".", "");
  const exponent = Number(exponentText);
  let fixed;
  if (exponent >= digits.length - 1) {
    fixed = BigInt(magnitude).toString();  // a whole number: every digit of it, as std::to_chars writes it
  } else if (exponent >= 0) {
    fixed = digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
  } else {
    fixed = "0." + "0".repeat(-exponent - 1) + digits;
  }
  const scientific = mantissa + "e" + (exponent < 0 ? "-" : "+") +
    String(Math.abs(exponent)).padStart(EXPONENT_DIGITS, "0");
  return sign + (fixed.length <= scientific.length ? fixed : scientific);
}

// 0.100012 from 100012 microseconds.
function elapsedSecondsText(microseconds) {
  const whole = Math.floor(microseconds / MICROSECONDS_PER_SECOND);
  const fraction = microseconds - whole * MICROSECONDS_PER_SECOND;
  return whole + "." + String(fraction).padStart(ELAPSED_DECIMALS, "0");
}

// channels: [{kind, channel, name}]; readings: [{timeMs, monotonicUs, values}],
// the values in the channels' order. The elapsed time counts from the first
// reading of the file.
function recordingCsv(channels, readings) {
  const header = ["time_utc", "elapsed_s"].concat(
    channels.map((entry) => csvField(channelHeading(entry.kind, entry.channel, entry.name))));
  const lines = [header.join(",")];
  const start = readings.length > 0 ? readings[0].monotonicUs : 0;
  for (const reading of readings) {
    const fields = [new Date(reading.timeMs).toISOString(), elapsedSecondsText(reading.monotonicUs - start)];
    lines.push(fields.concat(reading.values.map(shortestNumberText)).join(","));
  }
  return lines.join(CSV_LINE_END) + CSV_LINE_END;
}

// The last `bound` readings, oldest first. A reading no later on the probe's
// monotonic clock than the last one held (the same reading answered again)
// is not held twice.
class HeldReadings {
  constructor(bound) {
    this.bound = bound;
    this.rows = [];
  }

  // Returns whether `reading` ({timeMs, monotonicUs, values}) was new.
  add(reading) {
    const last = this.rows[this.rows.length - 1];
    if (last !== undefined && reading.monotonicUs <= last.monotonicUs) return false;
    this.rows.push(reading);
    if (this.rows.length > this.bound) this.rows.shift();
    return true;
  }
}
