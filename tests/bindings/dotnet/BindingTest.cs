// The .NET binding under Mono against the Linux library, loaded by DllImport under the plain name:
//   mono binding_test.exe library|tray-recording EXPORT_LIST EXPECTATION_DUMP EXPECTED_LIBRARY
// Both modes: Exports against the export list, the library the process mapped, Windows-1252
// decoding. "library" (the shipped library): every export against the shared expectation tables
// (texts byte for byte, the write rows that leave the tray alone), and Driver over the same rows.
// "tray-recording" (the build whose tray commands go to the file REDIVU_TRAY_LOG names): every
// write row through Driver with the tray commands it sends, every refusal with nothing sent, and
// the arguments that are taken exactly. Ends with one summary line.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using RedivuSystKv;

static class BindingTest
{
    static int total;
    static readonly List<string> failures = new List<string>();

    static void Check(bool passed, string what)
    {
        total++;
        if (!passed)
        {
            failures.Add(what);
            Console.WriteLine("FAILED: " + what);
        }
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        Check(EqualityComparer<T>.Default.Equals(expected, actual), $"{what}: expected {Show(expected)}, got {Show(actual)}");
    }

    static void SameBits(double expected, double actual, string what)
    {
        Check(BitConverter.DoubleToInt64Bits(expected) == BitConverter.DoubleToInt64Bits(actual),
              $"{what}: expected {Show(expected)}, got {Show(actual)}");
    }

    static string Show(object value)
    {
        if (value is double)
            return ((double)value).ToString("R", CultureInfo.InvariantCulture);
        if (value is byte[])
            return BitConverter.ToString((byte[])value);
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    // The call throws exactly `type` (not a subclass, not wrapped), naming the parameter.
    static void Throws(Type type, string parameter, Action call, string what)
    {
        try
        {
            call();
            Check(false, $"{what}: returned, expected {type.Name}");
        }
        catch (Exception error)
        {
            string name = (error as ArgumentException)?.ParamName;
            Check(error.GetType() == type && name == parameter,
                  $"{what}: expected {type.Name} for {parameter}, got {error.GetType().Name} for {name}: {error.Message}");
        }
    }

    // ---- the tables ----------------------------------------------------------------------------

    static Dictionary<string, object> tables;

    static List<Dictionary<string, object>> Rows(string table)
    {
        return ((List<object>)tables[table]).Cast<Dictionary<string, object>>().ToList();
    }

    static double Number(Dictionary<string, object> row, string key) { return (double)row[key]; }
    static int Int(Dictionary<string, object> row, string key) { return checked((int)(double)row[key]); }
    static string Word(Dictionary<string, object> row, string key) { return (string)row[key]; }

    static byte[] TextBytes(Dictionary<string, object> entry)
    {
        string hex = (string)entry["hex"];
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; i++)
            bytes[i] = byte.Parse(hex.Substring(2 * i, 2), NumberStyles.HexNumber);
        return bytes;
    }

    static readonly Dictionary<string, Kind> Kinds = new Dictionary<string, Kind> {
        { "analog-in", Kind.AnalogIn }, { "analog-out", Kind.AnalogOut },
        { "binary-in", Kind.BinaryIn }, { "binary-out", Kind.BinaryOut } };

    const int TrayChannel = 0;

    static bool LeavesTheTray(Dictionary<string, object> row)
    {
        return Word(row, "tray") == "none" && Number(row, "channel") != TrayChannel;
    }

    // ---- both modes ----------------------------------------------------------------------------

    static readonly Dictionary<string, Type> ListTypes = new Dictionary<string, Type> {
        { "real", typeof(double) }, { "int32", typeof(int) }, { "constant_text", typeof(IntPtr) },
        { "text_copy", typeof(IntPtr) } };
    static readonly Dictionary<string, CallingConvention> ListConventions = new Dictionary<string, CallingConvention> {
        { "stdcall", CallingConvention.StdCall }, { "cdecl", CallingConvention.Cdecl } };

    static void ExportsMatchTheList(string exportList)
    {
        var rows = File.ReadAllLines(exportList).Select(line => line.Split('#')[0].Split((char[])null,
                       StringSplitOptions.RemoveEmptyEntries)).Where(words => words.Length > 0).ToList();
        var methods = typeof(Exports).GetMethods(BindingFlags.Public | BindingFlags.Static)
                                     .ToDictionary(method => method.Name);
        Equal(rows.Count, methods.Count, "Exports declares as many functions as the export list");
        foreach (string[] row in rows)
        {
            string name = row[1];
            MethodInfo method;
            if (!methods.TryGetValue(name, out method))
            {
                Check(false, $"Exports lacks {name}");
                continue;
            }
            var import = (DllImportAttribute)method.GetCustomAttributes(typeof(DllImportAttribute), false).Single();
            Equal(Exports.Library, import.Value, name + " library");
            Equal(name, import.EntryPoint ?? method.Name, name + " entry point");
            Equal(ListConventions[row[3]], import.CallingConvention, name + " calling convention");
            Equal(true, import.ExactSpelling, name + " exact spelling");
            Equal(ListTypes[row[4]], method.ReturnType, name + " result");
            string expected = string.Join(" ", row.Skip(5).Select(p => ListTypes[p].Name));
            Equal(expected, string.Join(" ", method.GetParameters().Select(p => p.ParameterType.Name)),
                  name + " parameters");
        }
    }

    static void DecodesWindows1252()
    {
        var cases = new[] {
            Tuple.Create((byte)0x41, '\u0041'), Tuple.Create((byte)0x7F, '\u007F'), Tuple.Create((byte)0xE9, '\u00E9'),
            Tuple.Create((byte)0xA0, '\u00A0'), Tuple.Create((byte)0xFF, '\u00FF'), Tuple.Create((byte)0x80, '\u20AC'),
            Tuple.Create((byte)0x8A, '\u0160'), Tuple.Create((byte)0x92, '\u2019'), Tuple.Create((byte)0x9F, '\u0178'),
            Tuple.Create((byte)0x81, '\uFFFD'), Tuple.Create((byte)0x8D, '\uFFFD'), Tuple.Create((byte)0x8F, '\uFFFD'),
            Tuple.Create((byte)0x90, '\uFFFD'), Tuple.Create((byte)0x9D, '\uFFFD') };
        foreach (var c in cases)
            Equal(c.Item2.ToString(), Text.Decode(new[] { c.Item1 }), $"byte 0x{c.Item1:X2} decoded");
    }

    static string MappedLibrary()
    {
        return File.ReadAllLines("/proc/self/maps").Select(line => line.Split((char[])null, 6,
                   StringSplitOptions.RemoveEmptyEntries)).Where(fields => fields.Length == 6)
                   .Select(fields => fields[5].Trim()).Where(path => path.Contains("redivu_"))
                   .Distinct().SingleOrDefault() ?? "(none)";
    }

    // ---- library mode --------------------------------------------------------------------------

    // A text export's bytes, its count prefix and its NUL.
    static void CheckText(byte[] expected, IntPtr text, string what)
    {
        byte[] bytes = Text.Bytes(text);
        Equal(Show(expected), Show(bytes), what);
        Equal(0, (int)Marshal.ReadByte(text, bytes.Length), what + " NUL after its count");
    }

    static readonly Dictionary<string, Func<int, IntPtr>[]> NameExports = new Dictionary<string, Func<int, IntPtr>[]> {
        { "analog-in", new Func<int, IntPtr>[] { Exports.stdnead, Exports.cnead } },
        { "analog-out", new Func<int, IntPtr>[] { Exports.stdnsad, Exports.cnsad, Exports.stdnsa, Exports.cnsa } },
        { "binary-in", new Func<int, IntPtr>[] { Exports.stdneb, Exports.cneb } },
        { "binary-out", new Func<int, IntPtr>[] { Exports.stdnsb, Exports.cnsb } } };
    static readonly Dictionary<string, Func<double, IntPtr>[]> DoubleNameExports =
        new Dictionary<string, Func<double, IntPtr>[]> {
        { "analog-in", new Func<double, IntPtr>[] { Exports.stdneadouble, Exports.cneadouble } },
        { "analog-out", new Func<double, IntPtr>[] { Exports.stdnsadouble, Exports.cnsadouble } },
        { "binary-in", new Func<double, IntPtr>[] { Exports.stdnebdouble, Exports.cnebdouble } },
        { "binary-out", new Func<double, IntPtr>[] { Exports.stdnsbdouble, Exports.cnsbdouble } } };

    static string Called(Delegate export, object argument)
    {
        return $"{export.Method.Name}({Show(argument)})";
    }

    static void EveryExportAgainstTheTables()
    {
        var driver = new Driver();
        CheckText(TextBytes((Dictionary<string, object>)tables["title"]), Exports.stdtitre(), "stdtitre()");
        CheckText(TextBytes((Dictionary<string, object>)tables["title"]), Exports.ctitre(), "ctitre()");
        CheckText(TextBytes((Dictionary<string, object>)tables["detail"]), Exports.stddetail(), "stddetail()");
        CheckText(TextBytes((Dictionary<string, object>)tables["detail"]), Exports.cdetail(), "cdetail()");
        Equal(Text.Decode(TextBytes((Dictionary<string, object>)tables["title"])), driver.Title, "Title");
        Equal(Text.Decode(TextBytes((Dictionary<string, object>)tables["detail"])), driver.Detail,
              "Detail");

        foreach (var row in Rows("names"))
        {
            int k = Int(row, "channel");
            string kind = Word(row, "kind");
            foreach (var export in NameExports[kind])
                CheckText(TextBytes(row), export(k), Called(export, k));
            foreach (var export in DoubleNameExports[kind])
                CheckText(TextBytes(row), export(k), Called(export, (double)k));
            Equal(Text.Decode(TextBytes(row)), driver.Name(Kinds[kind], k), $"Name({kind}, {k})");
            if (kind == "analog-in")
            {
                // No name starts with a number: each reads as 0.
                Equal(0, Exports.stdnea(k), $"stdnea({k})");
                Equal(0, Exports.cnea(k), $"cnea({k})");
            }
        }
        foreach (var kind in Kinds)
        {
            var expected = new List<string>();
            var names = Rows("names").Where(row => Word(row, "kind") == kind.Key)
                                     .ToDictionary(row => Int(row, "channel"), row => Text.Decode(TextBytes(row)));
            for (int k = 0; names.ContainsKey(k) && names[k].Length > 0; k++)
                expected.Add(k + ": " + names[k]);
            Equal(string.Join(", ", expected), string.Join(", ", driver.Channels(kind.Value)), $"Channels({kind.Key})");
        }

        foreach (var row in Rows("analog_input_defaults"))
        {
            int k = Int(row, "channel");
            double value = Number(row, "value");
            SameBits(value, Exports.stdead(k), $"stdead({k})");
            SameBits(value, Exports.cead(k), $"cead({k})");
            SameBits(value, Exports.stdeadouble(k), $"stdeadouble({k})");
            SameBits(value, Exports.ceadouble(k), $"ceadouble({k})");
            Equal(Int(row, "rounded"), Exports.stdea(k), $"stdea({k})");
            Equal(Int(row, "rounded"), Exports.cea(k), $"cea({k})");
            SameBits(value, driver.Read(Kind.AnalogIn, k), $"Read(AnalogIn, {k})");
        }
        foreach (var row in Rows("binary_input_defaults"))
        {
            int k = Int(row, "channel");
            int value = Int(row, "value");
            Equal(value, Exports.stdeb(k), $"stdeb({k})");
            Equal(value, Exports.ceb(k), $"ceb({k})");
            SameBits((double)(uint)value, Exports.stdebdouble(k), $"stdebdouble({k})");
            SameBits((double)(uint)value, Exports.cebdouble(k), $"cebdouble({k})");
            SameBits(value, driver.Read(Kind.BinaryIn, k), $"Read(BinaryIn, {k})");
        }
        foreach (var row in Rows("analog_outputs").Where(LeavesTheTray))
        {
            int k = Int(row, "channel");
            double v = Number(row, "value"), result = Number(row, "result");
            string call = $"({k}, {Show(v)})";
            SameBits(result, Exports.stdsad(k, v), "stdsad" + call);
            SameBits(result, Exports.csad(k, v), "csad" + call);
            SameBits(result, Exports.stdsadouble(k, v), "stdsadouble" + call);
            SameBits(result, Exports.csadouble(k, v), "csadouble" + call);
            SameBits(result, driver.Write(Kind.AnalogOut, k, v), "Write(AnalogOut, ...)" + call);
        }
        foreach (var row in Rows("analog_output_integers").Where(LeavesTheTray))
        {
            int k = Int(row, "channel"), v = Int(row, "value");
            Equal(Int(row, "result"), Exports.stdsa(k, v), $"stdsa({k}, {v})");
            Equal(Int(row, "result"), Exports.csa(k, v), $"csa({k}, {v})");
        }
        foreach (var row in Rows("binary_outputs").Where(LeavesTheTray))
        {
            int k = Int(row, "channel"), v = Int(row, "value");
            Equal(Int(row, "result"), Exports.stdsb(k, v), $"stdsb({k}, {v})");
            Equal(Int(row, "result"), Exports.csb(k, v), $"csb({k}, {v})");
            SameBits(Int(row, "result"), driver.Write(Kind.BinaryOut, k, v), $"Write(BinaryOut, {k}, {v})");
        }
        foreach (var row in Rows("binary_output_doubles").Where(LeavesTheTray))
        {
            double k = Number(row, "channel"), v = Number(row, "value");
            string call = $"({Show(k)}, {Show(v)})";
            SameBits(Number(row, "result"), Exports.stdsbdouble(k, v), "stdsbdouble" + call);
            SameBits(Number(row, "result"), Exports.csbdouble(k, v), "csbdouble" + call);
        }
        // A double channel selects the row its rounding names; the binary input names tell which.
        foreach (var row in Rows("double_channels"))
        {
            double k = Number(row, "channel");
            byte[] selected = Text.Bytes(Exports.stdneb(Int(row, "selects")));
            foreach (var export in DoubleNameExports["binary-in"])
                CheckText(selected, export(k), Called(export, k));
        }
    }

    // ---- tray-recording mode -------------------------------------------------------------------

    static string trayLog;

    static string TrayCommands()
    {
        return string.Join(" ", File.ReadAllText(trayLog).Split((char[])null, StringSplitOptions.RemoveEmptyEntries));
    }

    const double NaN = double.NaN, Inf = double.PositiveInfinity;

    static void WritesReachTheTrayOnlyOnChannelZero()
    {
        var driver = new Driver();
        File.WriteAllText(trayLog, "");
        var expected = new List<string>();
        foreach (var table in new[] { Tuple.Create("analog_outputs", Kind.AnalogOut),
                                      Tuple.Create("binary_outputs", Kind.BinaryOut) })
        {
            foreach (var row in Rows(table.Item1))
            {
                double result = driver.Write(table.Item2, Int(row, "channel"), Number(row, "value"));
                SameBits(Number(row, "result"), result, $"Write({table.Item2}, {Int(row, "channel")}, {Show(Number(row, "value"))})");
                if (Word(row, "tray") != "none")
                    expected.Add(Word(row, "tray"));
            }
        }
        Equal(string.Join(" ", expected), TrayCommands(), "tray commands of the write rows");
    }

    static void RefusalsReachNothing()
    {
        var driver = new Driver();
        File.WriteAllText(trayLog, "");
        var outOfRange = typeof(ArgumentOutOfRangeException);
        var wrongKind = typeof(ArgumentException);
        var refused = new[] {
            Tuple.Create<string, Action, Type, string>("Write(AnalogOut, 2^32, 1)", () => driver.Write(Kind.AnalogOut, 1L << 32, 1.0), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 2^32, 1)", () => driver.Write(Kind.BinaryOut, 1L << 32, 1.0), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, -2^31 - 1, 1)", () => driver.Write(Kind.BinaryOut, -(1L << 31) - 1, 1.0), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Read(AnalogIn, 2^32 + 4)", () => driver.Read(Kind.AnalogIn, (1L << 32) + 4), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Name(BinaryOut, 2^31)", () => driver.Name(Kind.BinaryOut, 1L << 31), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Name(AnalogIn, long.MinValue)", () => driver.Name(Kind.AnalogIn, long.MinValue), outOfRange, "k"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, NaN)", () => driver.Write(Kind.BinaryOut, 0, NaN), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, +inf)", () => driver.Write(Kind.BinaryOut, 0, Inf), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, -inf)", () => driver.Write(Kind.BinaryOut, 0, -Inf), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, 2147483647.5)", () => driver.Write(Kind.BinaryOut, 0, 2147483647.5), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, -2147483648.6)", () => driver.Write(Kind.BinaryOut, 0, -2147483648.6), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, 4294967296)", () => driver.Write(Kind.BinaryOut, 0, 4294967296.0), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryOut, 0, 1e300)", () => driver.Write(Kind.BinaryOut, 0, 1e300), outOfRange, "v"),
            Tuple.Create<string, Action, Type, string>("Write((Kind)7, 0, 1)", () => driver.Write((Kind)7, 0, 1.0), outOfRange, "kind"),
            Tuple.Create<string, Action, Type, string>("Name((Kind)-1, 0)", () => driver.Name((Kind)(-1), 0), outOfRange, "kind"),
            Tuple.Create<string, Action, Type, string>("Channels(AnalogIn, -1)", () => driver.Channels(Kind.AnalogIn, -1), outOfRange, "maxChannels"),
            Tuple.Create<string, Action, Type, string>("Write(AnalogIn, 0, 1)", () => driver.Write(Kind.AnalogIn, 0, 1.0), wrongKind, "kind"),
            Tuple.Create<string, Action, Type, string>("Write(BinaryIn, 0, 1)", () => driver.Write(Kind.BinaryIn, 0, 1.0), wrongKind, "kind"),
            Tuple.Create<string, Action, Type, string>("Read(AnalogOut, 0)", () => driver.Read(Kind.AnalogOut, 0), wrongKind, "kind"),
            Tuple.Create<string, Action, Type, string>("Read(BinaryOut, 0)", () => driver.Read(Kind.BinaryOut, 0), wrongKind, "kind"),
        };
        foreach (var row in refused)
            Throws(row.Item3, row.Item4, row.Item2, row.Item1);
        Equal("", TrayCommands(), "tray commands after the refusals");
    }

    static void TakenArgumentsReachTheLibraryExactly()
    {
        var driver = new Driver();
        File.WriteAllText(trayLog, "");
        // (call, result, tray command or "")
        var taken = new[] {
            Tuple.Create("Write(AnalogOut, -1, 0)", driver.Write(Kind.AnalogOut, -1, 0.0), 8589934590.0, ""),
            Tuple.Create("Write(AnalogOut, int.MaxValue, 0)", driver.Write(Kind.AnalogOut, int.MaxValue, 0.0), 4294967294.0, ""),
            Tuple.Create("Write(AnalogOut, int.MinValue, 0)", driver.Write(Kind.AnalogOut, int.MinValue, 0.0), 4294967296.0, ""),
            Tuple.Create("Write(AnalogOut, 0, +inf)", driver.Write(Kind.AnalogOut, 0, Inf), 4.444, "open"),
            Tuple.Create("Write(AnalogOut, 0, NaN)", driver.Write(Kind.AnalogOut, 0, NaN), 4.444, "close"),
            Tuple.Create("Write(AnalogOut, 0, -0.0)", driver.Write(Kind.AnalogOut, 0, -0.0), 4.444, "close"),
            Tuple.Create("Write(BinaryOut, 0, 0.5)", driver.Write(Kind.BinaryOut, 0, 0.5), 0.0, "close"),
            Tuple.Create("Write(BinaryOut, 0, 1.5)", driver.Write(Kind.BinaryOut, 0, 1.5), 2.0, "close"),
            Tuple.Create("Write(BinaryOut, 0, 0.6)", driver.Write(Kind.BinaryOut, 0, 0.6), 1.0, "open"),
            Tuple.Create("Write(BinaryOut, 0, -0.5)", driver.Write(Kind.BinaryOut, 0, -0.5), 0.0, "close"),
            Tuple.Create("Write(BinaryOut, 1, 3.7)", driver.Write(Kind.BinaryOut, 1, 3.7), 4.0, ""),
            Tuple.Create("Write(BinaryOut, 1, 2.5)", driver.Write(Kind.BinaryOut, 1, 2.5), 2.0, ""),
            Tuple.Create("Write(BinaryOut, 1, -2147483648.4)", driver.Write(Kind.BinaryOut, 1, -2147483648.4), -2147483648.0, ""),
            Tuple.Create("Write(BinaryOut, 1, 2147483647.4)", driver.Write(Kind.BinaryOut, 1, 2147483647.4), 2147483647.0, ""),
        };
        foreach (var row in taken)
            SameBits(row.Item3, row.Item2, row.Item1);
        Equal(string.Join(" ", taken.Select(row => row.Item4).Where(c => c.Length > 0)), TrayCommands(),
              "tray commands of the taken arguments");
    }

    // ---- main ----------------------------------------------------------------------------------

    static int Main(string[] args)
    {
        if (args.Length != 4 || (args[0] != "library" && args[0] != "tray-recording"))
        {
            Console.Error.WriteLine("usage: binding_test.exe library|tray-recording EXPORT_LIST EXPECTATION_DUMP EXPECTED_LIBRARY");
            return 2;
        }
        string mode = args[0];
        var dump = Process.Start(new ProcessStartInfo(args[2]) { RedirectStandardOutput = true, UseShellExecute = false });
        tables = (Dictionary<string, object>)Json.Parse(dump.StandardOutput.ReadToEnd());
        dump.WaitForExit();

        ExportsMatchTheList(args[1]);
        DecodesWindows1252();
        new Driver();
        string expectedLibrary = Path.GetFullPath(args[3]);
        Equal(expectedLibrary, MappedLibrary(), "the library the process mapped");
        if (mode == "library")
        {
            EveryExportAgainstTheTables();
        }
        else
        {
            trayLog = Environment.GetEnvironmentVariable("REDIVU_TRAY_LOG");
            if (string.IsNullOrEmpty(trayLog))
            {
                Console.Error.WriteLine("REDIVU_TRAY_LOG is not set: the tray-recording library needs a log file");
                return 2;
            }
            WritesReachTheTrayOnlyOnChannelZero();
            RefusalsReachNothing();
            TakenArgumentsReachTheLibraryExactly();
        }

        var mono = Type.GetType("Mono.Runtime");
        string runtime = mono == null ? ".NET " + Environment.Version
            : "Mono " + ((string)mono.GetMethod("GetDisplayName", BindingFlags.NonPublic | BindingFlags.Static)
                                   .Invoke(null, null)).Split(' ')[0];
        Console.WriteLine("Windows runtimes (.NET Framework, .NET on Windows) are not available here: the DLL's loading " +
                          "and 32-bit Windows calling conventions are not run by this suite");
        Console.WriteLine($".NET binding, {mode}, under {runtime}: {total} checks, {failures.Count} failed");
        return failures.Count == 0 ? 0 : 1;
    }
}
