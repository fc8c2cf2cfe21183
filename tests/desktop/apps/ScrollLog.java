// A Swing application with a long scrolled list, for the end-to-end tests of scrolling. Window
// "Quenlark Java Scroll": a scroll pane "Log", 150 pixels high, over a list of 60 lines. It
// rewrites the state file named by its argument (JSON, replaced atomically) whenever the
// position of the pane's vertical scroll bar changes: {"scroll": <position>}.
// Run from source: java -cp <atk wrapper jar> ScrollLog.java STATE_FILE
import java.awt.Dimension;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import javax.swing.JFrame;
import javax.swing.JList;
import javax.swing.JScrollPane;
import javax.swing.SwingUtilities;

public class ScrollLog {
  static void writeState(Path state, JScrollPane pane) {
    String json = "{\"scroll\": " + pane.getVerticalScrollBar().getValue() + "}";
    try {
      Path temporary = Path.of(state + ".tmp");
      Files.writeString(temporary, json, StandardCharsets.UTF_8);
      Files.move(temporary, state, StandardCopyOption.REPLACE_EXISTING,
          StandardCopyOption.ATOMIC_MOVE);
    } catch (java.io.IOException e) {
      System.exit(1);
    }
  }

  public static void main(String[] arguments) {
    Path state = Path.of(arguments[0]);
    SwingUtilities.invokeLater(() -> {
      JFrame frame = new JFrame("Quenlark Java Scroll");
      String[] lines = new String[60];
      for (int i = 0; i < lines.length; ++i) lines[i] = "Line " + (i + 1);
      JScrollPane pane = new JScrollPane(new JList<>(lines));
      pane.getAccessibleContext().setAccessibleName("Log");
      pane.setPreferredSize(new Dimension(240, 150));
      pane.getVerticalScrollBar().addAdjustmentListener(e -> writeState(state, pane));
      frame.add(pane);
      frame.setDefaultCloseOperation(JFrame.EXIT_ON_CLOSE);
      frame.pack();
      frame.setVisible(true);
      writeState(state, pane);
    });
  }
}
