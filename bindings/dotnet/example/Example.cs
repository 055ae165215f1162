// A C# caller: mcs -r:RedivuSystKv.dll Example.cs, run with the library beside it or on the loader's path.
using System;
using System.Globalization;
using RedivuSystKv;

static class Example
{
    static void Main()
    {
        var driver = new Driver();
        Console.WriteLine("title: " + driver.Title);
        foreach (Channel c in driver.Channels(Kind.BinaryIn))
            Console.WriteLine($"binary input {c.Number} ({c.Name}): {driver.Read(Kind.BinaryIn, c.Number)}");
        double analog = driver.Read(Kind.AnalogIn, 4);
        Console.WriteLine("analog input 4: " + analog.ToString("R", CultureInfo.InvariantCulture));
        Console.WriteLine("binary output 1 <- 7: " + driver.Write(Kind.BinaryOut, 1, 7));
    }
}
