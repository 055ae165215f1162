// A JSON reader for the expectation tables, with no package: objects become
// Dictionary<string, object>, arrays List<object>, numbers double (parsed with the invariant
// culture, round-trip exact), strings string, true/false bool, null null.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

static class Json
{
    public static object Parse(string text)
    {
        int at = 0;
        object value = Value(text, ref at);
        Space(text, ref at);
        if (at != text.Length)
            throw new FormatException("JSON: text after the value at " + at);
        return value;
    }

    static void Space(string text, ref int at)
    {
        while (at < text.Length && char.IsWhiteSpace(text[at]))
            at++;
    }

    static void Expect(string text, ref int at, char c)
    {
        Space(text, ref at);
        if (at >= text.Length || text[at] != c)
            throw new FormatException($"JSON: '{c}' expected at {at}");
        at++;
    }

    static object Value(string text, ref int at)
    {
        Space(text, ref at);
        if (at >= text.Length)
            throw new FormatException("JSON: value expected at the end");
        char c = text[at];
        if (c == '{')
        {
            var members = new Dictionary<string, object>();
            at++;
            Space(text, ref at);
            if (text[at] == '}') { at++; return members; }
            while (true)
            {
                Space(text, ref at);
                string key = String(text, ref at);
                Expect(text, ref at, ':');
                members[key] = Value(text, ref at);
                Space(text, ref at);
                if (text[at++] == '}') return members;
                if (text[at - 1] != ',') throw new FormatException("JSON: ',' or '}' expected at " + (at - 1));
            }
        }
        if (c == '[')
        {
            var items = new List<object>();
            at++;
            Space(text, ref at);
            if (text[at] == ']') { at++; return items; }
            while (true)
            {
                items.Add(Value(text, ref at));
                Space(text, ref at);
                if (text[at++] == ']') return items;
                if (text[at - 1] != ',') throw new FormatException("JSON: ',' or ']' expected at " + (at - 1));
            }
        }
        if (c == '"')
            return String(text, ref at);
        foreach (var word in new[] { Tuple.Create("true", (object)true), Tuple.Create("false", (object)false),
                                     Tuple.Create("null", (object)null) })
        {
            if (string.CompareOrdinal(text, at, word.Item1, 0, word.Item1.Length) == 0)
            {
                at += word.Item1.Length;
                return word.Item2;
            }
        }
        int start = at;
        while (at < text.Length && "+-0123456789.eE".IndexOf(text[at]) >= 0)
            at++;
        if (at == start)
            throw new FormatException($"JSON: unexpected '{c}' at {at}");
        return double.Parse(text.Substring(start, at - start), NumberStyles.Float, CultureInfo.InvariantCulture);
    }

    static string String(string text, ref int at)
    {
        Expect(text, ref at, '"');
        var value = new StringBuilder();
        while (text[at] != '"')
        {
            char c = text[at++];
            if (c != '\\')
            {
                value.Append(c);
                continue;
            }
            char escaped = text[at++];
            switch (escaped)
            {
                case 'n': value.Append('\n'); break;
                case 't': value.Append('\t'); break;
                case 'r': value.Append('\r'); break;
                case 'b': value.Append('\b'); break;
                case 'f': value.Append('\f'); break;
                case 'u':
                    value.Append((char)int.Parse(text.Substring(at, 4), NumberStyles.HexNumber));
                    at += 4;
                    break;
                default: value.Append(escaped); break;
            }
        }
        at++;
        return value.ToString();
    }
}
