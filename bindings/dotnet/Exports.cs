// The 44 exports of redivu_syst_Kv, under their exported names, with the header's types and each
// one's calling convention (std... stdcall, c... cdecl: they differ on 32-bit Windows only). A text
// comes back as an IntPtr to Windows-1252 bytes owned by the library, its byte count in the four
// bytes before it: Driver decodes them, or read them with Marshal. Checked against
// exports/redivu_syst_Kv.exports by tests/bindings/dotnet.
using System;
using System.Runtime.InteropServices;
using static System.Runtime.InteropServices.CallingConvention;

namespace RedivuSystKv
{
    public static class Exports
    {
        /// <summary>The plain name: redivu_syst_Kv.dll on Windows, libredivu_syst_Kv.so on Linux,
        /// libredivu_syst_Kv.dylib on macOS (.NET and Mono both try the lib prefix and the .dylib
        /// suffix, in the application's folder first).</summary>
        public const string Library = "redivu_syst_Kv";

        // Standard call: the channel operations and their integer and copy forms.
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdead(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern int stdea(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnead(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern int stdnea(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdsad(int k, double v);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern int stdsa(int k, int v);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnsad(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnsa(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern int stdeb(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdneb(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern int stdsb(int k, int v);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnsb(int k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stddetail();
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdtitre();

        // C call: the same, every text result a copy.
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double cead(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern int cea(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnead(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern int cnea(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double csad(int k, double v);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern int csa(int k, int v);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnsad(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnsa(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern int ceb(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cneb(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern int csb(int k, int v);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnsb(int k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cdetail();
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr ctitre();

        // All-double forms: every number crossing the call is a double (channels too, rounded by the library).
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdeadouble(double k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdneadouble(double k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdsadouble(double k, double v);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnsadouble(double k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdebdouble(double k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnebdouble(double k);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern double stdsbdouble(double k, double v);
        [DllImport(Library, CallingConvention = StdCall, ExactSpelling = true)]
        public static extern IntPtr stdnsbdouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double ceadouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cneadouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double csadouble(double k, double v);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnsadouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double cebdouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnebdouble(double k);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern double csbdouble(double k, double v);
        [DllImport(Library, CallingConvention = Cdecl, ExactSpelling = true)]
        public static extern IntPtr cnsbdouble(double k);
    }
}
