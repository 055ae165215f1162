// The library's texts: Windows-1252 bytes, NUL-terminated, their byte count as a 32-bit
// little-endian number in the four bytes before the first one. Decoded here by table rather than
// through Encoding.GetEncoding(1252), which modern .NET only has after registering a provider.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace RedivuSystKv
{
    public static class Text
    {
        // Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined become U+FFFD. Every other
        // byte is the code point of the same number.
        private const string Bytes80To9F =
            "\u20AC\uFFFD\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\uFFFD\u017D\uFFFD" +
            "\uFFFD\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\uFFFD\u017E\u0178";

        /// <summary>The bytes of a library text, taken by its count prefix (the NUL is left out).</summary>
        public static byte[] Bytes(IntPtr text)
        {
            if (text == IntPtr.Zero)
                throw new ArgumentNullException(nameof(text), "the library returned no text");
            int count = Marshal.ReadInt32(text, -4);
            if (count < 0)
                throw new ArgumentException("the text's count prefix is negative: " + count, nameof(text));
            var bytes = new byte[count];
            Marshal.Copy(text, bytes, 0, count);
            return bytes;
        }

        /// <summary>Windows-1252 bytes as a string.</summary>
        public static string Decode(byte[] bytes)
        {
            var decoded = new StringBuilder(bytes.Length);
            foreach (byte b in bytes)
                decoded.Append(b >= 0x80 && b <= 0x9F ? Bytes80To9F[b - 0x80] : (char)b);
            return decoded.ToString();
        }

        /// <summary>A library text as a string.</summary>
        public static string Decode(IntPtr text)
        {
            return Decode(Bytes(text));
        }
    }
}
