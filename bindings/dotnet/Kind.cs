namespace RedivuSystKv
{
    /// <summary>The four kinds of channels, each numbered from 0.</summary>
    public enum Kind
    {
        AnalogIn,
        AnalogOut,
        BinaryIn,
        BinaryOut,
    }
}
