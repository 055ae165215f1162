// The apparatus through the standard-call exports, as the Python module's Driver gives it. Channel
// numbers and binary values outside what the call carries are refused with
// ArgumentOutOfRangeException before the call, never wrapped: channel 0 of both output kinds drives
// the CD tray, and 4294967296 wrapped would be 0.
using System;
using System.Collections.Generic;

namespace RedivuSystKv
{
    /// <summary>A channel and its name, as <see cref="Driver.Channels"/> lists them.</summary>
    public struct Channel
    {
        public Channel(int number, string name)
        {
            Number = number;
            Name = name;
        }

        public int Number { get; }
        public string Name { get; }

        public override string ToString()
        {
            return Number + ": " + Name;
        }
    }

    public class Driver
    {
        public const int DefaultMaxChannels = 16;

        /// <summary>Binds the library the runtime's loader finds under the plain name (redivu_syst_Kv.dll
        /// on Windows, libredivu_syst_Kv.so on Linux) and reads its title, so that a missing library
        /// (DllNotFoundException) or export (EntryPointNotFoundException) shows here.</summary>
        public Driver()
        {
            Title = Text.Decode(Exports.stdtitre());
            Detail = Text.Decode(Exports.stddetail());
        }

        public string Title { get; }
        public string Detail { get; }

        /// <summary>The channel's name; empty for a channel without a row of its own.</summary>
        public string Name(Kind kind, long k)
        {
            int channel = Channel(k);
            switch (Checked(kind))
            {
                case Kind.AnalogIn: return Text.Decode(Exports.stdnead(channel));
                case Kind.AnalogOut: return Text.Decode(Exports.stdnsad(channel));
                case Kind.BinaryIn: return Text.Decode(Exports.stdneb(channel));
                default: return Text.Decode(Exports.stdnsb(channel));
            }
        }

        /// <summary>The named channels from 0 upward, until the first empty name or maxChannels.</summary>
        public IList<Channel> Channels(Kind kind, int maxChannels = DefaultMaxChannels)
        {
            Checked(kind);
            if (maxChannels < 0)
                throw new ArgumentOutOfRangeException(nameof(maxChannels), maxChannels, "give 0 or more");
            var named = new List<Channel>();
            for (int k = 0; k < maxChannels; k++)
            {
                string name = Name(kind, k);
                if (name.Length == 0)
                    break;
                named.Add(new Channel(k, name));
            }
            return named;
        }

        /// <summary>An input: the analog value, or the binary one (0 or 1 for the live channel).</summary>
        public double Read(Kind kind, long k)
        {
            int channel = Channel(k);
            switch (Checked(kind))
            {
                case Kind.AnalogIn: return Exports.stdead(channel);
                case Kind.BinaryIn: return Exports.stdeb(channel);
                default: throw WrongKind(kind, "an input kind; AnalogIn or BinaryIn");
            }
        }

        /// <summary>Writes an output and returns what the library returned. An analog value goes as it is
        /// (NaN and infinities too); a binary value is rounded to the nearest int32, ties to even, as the
        /// library rounds doubles, and refused when that does not fit.</summary>
        public double Write(Kind kind, long k, double v)
        {
            int channel = Channel(k);
            switch (Checked(kind))
            {
                case Kind.AnalogOut: return Exports.stdsad(channel, v);
                case Kind.BinaryOut: return Exports.stdsb(channel, RoundToInt32(v, nameof(v)));
                default: throw WrongKind(kind, "an output kind; AnalogOut or BinaryOut");
            }
        }

        /// <summary>A double as the library turns one into an int32: to nearest, ties to even; NaN,
        /// infinities and what does not round into int32 are refused.</summary>
        public static int RoundToInt32(double value, string what = "value")
        {
            double rounded = Math.Round(value, MidpointRounding.ToEven);
            if (!(rounded >= int.MinValue && rounded <= int.MaxValue))
                throw new ArgumentOutOfRangeException(what, value, "does not round to an int32, " + Int32Range);
            return (int)rounded;
        }

        private const string Int32Range = "an integer from -2147483648 to 2147483647";

        private static int Channel(long k)
        {
            if (k < int.MinValue || k > int.MaxValue)
                throw new ArgumentOutOfRangeException(nameof(k), k, "the channel does not fit the library's int32, "
                                                      + Int32Range);
            return (int)k;
        }

        private static ArgumentException WrongKind(Kind kind, string wanted)
        {
            return new ArgumentException(kind + " is not " + wanted, nameof(kind));
        }

        private static Kind Checked(Kind kind)
        {
            if (!Enum.IsDefined(typeof(Kind), kind))
                throw new ArgumentOutOfRangeException(nameof(kind), kind, "not a channel kind");
            return kind;
        }
    }
}
